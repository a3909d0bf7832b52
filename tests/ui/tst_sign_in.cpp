// The account sheets: signing in by every path with its local checks and the second-factor dialog, two-step
// verification on and off, and the passkey list, against the loopback account service.

#include "features/account/mfa_sheet.h"
#include "features/account/passkey_sheet.h"
#include "features/account/sign_in_sheet.h"

#include "features/account/account_page.h"

#include "core/l10n/l10n.h"
#include "core/platform/passkeys.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/theme_controller.h"
#include "support/account_replies.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using H = AppStateHarness;
using account::bodyOf;

Q_DECLARE_METATYPE(FakeReply)

namespace {

const QByteArray kLogin = "/api/v1/auth/login";
const QByteArray kRegister = "/api/v1/auth/register";
const QByteArray kEmailLogin = "/api/v1/auth/email-code/login";
const QByteArray kPhoneLogin = "/api/v1/auth/phone/login";
const QByteArray kEmailRequest = "/api/v1/auth/email-code/request";
const QByteArray kPhoneRequest = "/api/v1/auth/phone/request";
const QByteArray kReset = "/api/v1/auth/password-reset/request";
const QByteArray kMfaVerify = "/api/v1/auth/mfa/verify";
const QByteArray kPasskeys = "/api/v1/auth/passkeys";

QString t(const char *key) {
    return L10n(AppLanguage::english).t(QString::fromLatin1(key));
}

AppState &loadState(H &h, bool signedIn, bool mfaEnabled = false) {
    h.writeIni("[General]\nsettings.language=en\n");
    account::acceptLibraryCalls(h.backend);
    if (!signedIn)
        return account::loadSignedOut(h);
    return account::loadSignedIn(
        h, QStringLiteral("tok-1"),
        account::session(QStringLiteral("tok-1"), QStringLiteral("ann@example.com"), account::library(), mfaEnabled));
}

// A window with the overlay host, as the shell gives one.
struct Window {
    explicit Window(AppState &state, QSize size = QSize(900, 800), bool dark = false) {
        uitest::useTheme(theme, dark);
        theme.attach(&window);
        window.setLocale(state.language().locale());
        host = uitest::addOverlayHost(&window);
        window.resize(size);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
    }

    QWidget *sheet() const { return host->entries().isEmpty() ? nullptr : host->entries().first()->content(); }
    template <class T = QWidget> T *find(const QString &name) const {
        QWidget *content = sheet();
        return content ? content->findChild<T *>(name) : nullptr;
    }
    QWidget *dialog() const { return host->entries().size() > 1 ? host->entries().at(1)->content() : nullptr; }
    template <class T = QWidget> T *inDialog(const QString &name) const {
        QWidget *content = dialog();
        return content ? content->findChild<T *>(name) : nullptr;
    }
    QLineEdit *input(const QString &name) const { return find<QLineEdit>(name); }
    QPushButton *button(const QString &name) const { return find<QPushButton>(name); }
    QString errorText() const {
        QWidget *box = find(QStringLiteral("signInError"));
        return box && box->isVisible() ? box->property("text").toString() : QString();
    }
    void tapTab(const char *name) const { uitest::click(find<TappableWidget>(QString::fromLatin1(name))); }

    ThemeController theme;
    QWidget window;
    OverlayHost *host = nullptr;
};

// Puts the sheet into a mode: "password", "register", "email" or "phone".
void chooseMode(Window &w, const QString &mode) {
    if (mode == QLatin1String("register"))
        w.tapTab("createAccountTab");
    else if (mode == QLatin1String("email"))
        w.button(QStringLiteral("emailCodeLink"))->click();
    else if (mode == QLatin1String("phone"))
        w.button(QStringLiteral("phoneLink"))->click();
}

struct Typed {
    QString name, email, password, confirm, phone, code;
};

void type(Window &w, const Typed &typed) {
    w.input(QStringLiteral("nameInput"))->setText(typed.name);
    w.input(QStringLiteral("emailInput"))->setText(typed.email);
    w.input(QStringLiteral("passwordInput"))->setText(typed.password);
    w.input(QStringLiteral("confirmInput"))->setText(typed.confirm);
    w.input(QStringLiteral("phoneInput"))->setText(typed.phone);
    w.input(QStringLiteral("codeInput"))->setText(typed.code);
}

int authRequests(const H &h) {
    int count = 0;
    for (const FakeRequest &request : h.backend.requests())
        count += request.path.startsWith("/api/v1/auth/");
    return count;
}

QJsonObject passkey(int id, const QString &name, const QString &createdAt) {
    return QJsonObject{{"id", id}, {"name", name}, {"createdAt", createdAt}};
}

FakeReply passkeyList(const QJsonArray &items) {
    return FakeReply::envelope(0, QJsonObject{{"items", items}});
}

} // namespace

class TestSignIn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_loader = uitest::prepareScreenTests(); }

    // ---- Sign-in sheet ----
    void strengthFollowsThePassword_data();
    void strengthFollowsThePassword();
    void theSheetOpensInTheEmailField();
    void modeShowsItsInputs_data();
    void modeShowsItsInputs();
    void localChecksSendNothing_data();
    void localChecksSendNothing();
    void submitSignsInByMode_data();
    void submitSignsInByMode();
    void registrationNoticeFollowsVerification_data();
    void registrationNoticeFollowsVerification();
    void refusalKeepsTheSheet();
    void secondFactorContinuesInTheDialog();
    void cancelledSecondFactorLeavesTheSheet();
    void sendCode_data();
    void sendCode();
    void switchingKeepsTextsAndClearsTheError();
    void codeInputTakesSixCharacters();
    void secretsStayHidden();
    void forgottenPassword();
    void passkeySignIn_data();
    void passkeySignIn();
    void lateAnswersChangeNothing_data();
    void lateAnswersChangeNothing();

    // ---- Two-step verification sheet ----
    void mfaViewFollowsTheProfile_data();
    void mfaViewFollowsTheProfile();
    void disablingMfa_data();
    void disablingMfa();
    void setUpShowsTheSecretAndPassesCodesOn();

    // ---- Passkey sheet ----
    void passkeyRowsShowTheirDay();
    void deletingTheLastPasskey();
    void failedFirstLoadKeepsTheSpinner();
    void addingThisDevice_data();
    void addingThisDevice();

    void screenshots();

private:
    std::unique_ptr<ImageLoader> m_loader;
};

// ---- Sign-in sheet ------------------------------------------------------------------------------------------

void TestSignIn::strengthFollowsThePassword_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("label");
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("three lower") << "abc" << 1 << t("passwordWeak");
    QTest::newRow("eight lower") << "abcdefgh" << 1 << t("passwordWeak");
    QTest::newRow("eight lower and a digit") << "abcdefgh1" << 2 << t("passwordFair");
    QTest::newRow("both cases and a digit") << "Abcdefgh1" << 3 << t("passwordGood");
    QTest::newRow("twelve mixed") << "Abcdefgh1!xy" << 4 << t("passwordStrong");
    QTest::newRow("eight blanks") << "        " << 2 << t("passwordFair");
    QTest::newRow("letters outside a-z count as other") << "ééééé" << 1 << t("passwordWeak");
}

void TestSignIn::strengthFollowsThePassword() {
    QFETCH(QString, password);
    QFETCH(int, level);
    QFETCH(QString, label);
    QCOMPARE(signin::passwordStrengthLevel(password), level);

    H h;
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    chooseMode(w, QStringLiteral("register"));
    QWidget *meter = w.find(QStringLiteral("passwordMeter"));
    QVERIFY(meter && meter->isVisible());
    w.input(QStringLiteral("passwordInput"))->setText(QStringLiteral("x"));
    w.input(QStringLiteral("passwordInput"))->setText(password);
    QCOMPARE(meter->property("level").toInt(), level);
    QCOMPARE(meter->property("label").toString(), label);
}

// A reader who opens the sheet from the keyboard types the address at once and Tabs on to the password.
void TestSignIn::theSheetOpensInTheEmailField() {
    H h;
    AppState &state = loadState(h, false);
    Window w(state);
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    showSignInSheet(&w.window, state);
    QLineEdit *email = w.input(QStringLiteral("emailInput"));
    QVERIFY(email);
    QTRY_COMPARE(QApplication::focusWidget(), email);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ann@example.com"));
    QCOMPARE(email->text(), QStringLiteral("ann@example.com"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.input(QStringLiteral("passwordInput")));
}

void TestSignIn::modeShowsItsInputs_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("submitLabel");
    QTest::newRow("password") << "password"
                              << QStringList{"emailInput", "passwordInput", "phoneLink", "emailCodeLink",
                                             "forgotLink", "passkeyLink"}
                              << t("signIn") << t("signIn");
    QTest::newRow("register") << "register"
                              << QStringList{"nameInput", "emailInput", "passwordInput", "passwordMeter",
                                             "confirmInput"}
                              << t("createAccount") << t("createAccount");
    QTest::newRow("email code") << "email"
                                << QStringList{"emailInput", "codeInput", "phoneLink", "emailCodeLink",
                                               "forgotLink", "passkeyLink"}
                                << t("signIn") << t("codeSignIn");
    QTest::newRow("phone") << "phone" << QStringList{"phoneInput", "codeInput", "phoneLink"} << t("signIn")
                           << t("codeSignIn");
}

void TestSignIn::modeShowsItsInputs() {
    QFETCH(QString, mode);
    QFETCH(QStringList, shown);
    QFETCH(QString, title);
    QFETCH(QString, submitLabel);
    H h;
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    chooseMode(w, mode);
    const QStringList all = {"nameInput", "phoneInput", "emailInput", "passwordInput", "passwordMeter",
                             "confirmInput", "codeInput", "phoneLink", "emailCodeLink", "forgotLink", "passkeyLink"};
    for (const QString &name : all) {
        QWidget *widget = w.find(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->isVisible(), shown.contains(name));
    }
    QCOMPARE(w.button(QStringLiteral("submitButton"))->text(), submitLabel);
    QCOMPARE(w.find(QStringLiteral("signInHeader"))->property("title").toString(), title);
    QCOMPARE(w.find(QStringLiteral("createAccountTab"))->property("selected").toBool(), mode == "register");
    // The link that turned a mode on turns it off again.
    if (mode == QLatin1String("phone") || mode == QLatin1String("email")) {
        QPushButton *link = w.button(mode == QLatin1String("phone") ? QStringLiteral("phoneLink")
                                                                     : QStringLiteral("emailCodeLink"));
        QCOMPARE(link->text(), t("passwordLogin"));
        link->click();
        QVERIFY(w.input(QStringLiteral("passwordInput"))->isVisible());
        QVERIFY(!w.input(QStringLiteral("codeInput"))->isVisible());
    }
}

void TestSignIn::localChecksSendNothing_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("typed"); // name, email, password, confirm, phone, code
    QTest::addColumn<QString>("error");
    QTest::newRow("no email") << "password" << QStringList{"", "  ", "password1", "", "", ""} << t("authValidation");
    QTest::newRow("seven-character password")
        << "password" << QStringList{"", "a", "1234567", "", "", ""} << t("authValidation");
    QTest::newRow("short password before the confirmation")
        << "register" << QStringList{"", "a@b", "short", "other", "", ""} << t("authValidation");
    QTest::newRow("confirmation differs")
        << "register" << QStringList{"Ann", "a@b", "password1", "password2", "", ""} << t("passwordMismatch");
    QTest::newRow("email code without email")
        << "email" << QStringList{"", "", "", "", "", "123456"} << t("codeValidation");
    QTest::newRow("five-digit email code")
        << "email" << QStringList{"", "a@b", "", "", "", "12345"} << t("codeValidation");
    QTest::newRow("seven-character phone")
        << "phone" << QStringList{"", "", "", "", "1234567", "123456"} << t("codeValidation");
    QTest::newRow("phone code of blanks")
        << "phone" << QStringList{"", "", "", "", "12345678", "  12  "} << t("codeValidation");
}

void TestSignIn::localChecksSendNothing() {
    QFETCH(QString, mode);
    QFETCH(QStringList, typed);
    QFETCH(QString, error);
    H h;
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    chooseMode(w, mode);
    type(w, {typed[0], typed[1], typed[2], typed[3], typed[4], typed[5]});
    w.button(QStringLiteral("submitButton"))->click();
    QCOMPARE(w.errorText(), error);
    QVERIFY(w.button(QStringLiteral("submitButton"))->isEnabled());
    QTest::qWait(50);
    QVERIFY(h.drain());
    QCOMPARE(authRequests(h), 0);
    QCOMPARE(w.host->entries().size(), 1);
}

void TestSignIn::submitSignsInByMode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("password: any email, eight blanks")
        << "password" << QStringList{"", " a ", "        ", "", "", ""} << kLogin
        << QJsonObject{{"email", "a"}, {"password", "        "}};
    QTest::newRow("registration without a name")
        << "register" << QStringList{"", "ann@example.com", "secret-12", "secret-12", "", ""} << kRegister
        << QJsonObject{{"email", "ann@example.com"}, {"password", "secret-12"}, {"name", ""}};
    QTest::newRow("email code") << "email" << QStringList{"", "ann@example.com", "", "", "", "123456"}
                                << kEmailLogin << QJsonObject{{"email", "ann@example.com"}, {"code", "123456"}};
    QTest::newRow("phone code of any eight characters")
        << "phone" << QStringList{"", "", "", "", "+1 (55)5", "654321"} << kPhoneLogin
        << QJsonObject{{"phone", "+1 (55)5"}, {"code", "654321"}};
}

void TestSignIn::submitSignsInByMode() {
    QFETCH(QString, mode);
    QFETCH(QStringList, typed);
    QFETCH(QByteArray, path);
    QFETCH(QJsonObject, body);
    H h;
    h.backend.route("POST", path, account::session(QStringLiteral("tok-9")));
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    chooseMode(w, mode);
    type(w, {typed[0], typed[1], typed[2], typed[3], typed[4], typed[5]});
    w.button(QStringLiteral("submitButton"))->click();
    QCOMPARE(w.button(QStringLiteral("submitButton"))->property("busy").toBool(), true);
    QTRY_VERIFY(w.host->entries().isEmpty());
    QCOMPARE(state.token(), std::optional<QString>(QStringLiteral("tok-9")));
    const QList<FakeRequest> sent = h.backend.requests("POST", path);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(bodyOf(sent.first()), body);
    QVERIFY(!w.host->isNoticeShown());
}

void TestSignIn::registrationNoticeFollowsVerification_data() {
    QTest::addColumn<bool>("verified");
    QTest::newRow("verified") << true;
    QTest::newRow("not verified") << false;
}

void TestSignIn::registrationNoticeFollowsVerification() {
    QFETCH(bool, verified);
    H h;
    QJsonObject user = account::user(QStringLiteral("new@example.com"));
    user.insert("emailVerified", verified);
    h.backend.route("POST", kRegister,
                    FakeReply::envelope(0, QJsonObject{{"token", "tok-n"}, {"user", user}, {"library", account::library()}}));
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    chooseMode(w, QStringLiteral("register"));
    type(w, {QStringLiteral("New"), QStringLiteral("new@example.com"), QStringLiteral("password1"),
             QStringLiteral("password1"), {}, {}});
    w.button(QStringLiteral("submitButton"))->click();
    QTRY_VERIFY(w.host->entries().isEmpty());
    QCOMPARE(w.host->isNoticeShown(), !verified);
    if (!verified)
        QCOMPARE(w.host->noticeText(), t("verificationSent"));
}

void TestSignIn::refusalKeepsTheSheet() {
    H h;
    h.backend.route("POST", kLogin, account::refused(401, QStringLiteral("邮箱或密码错误")));
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    type(w, {{}, QStringLiteral("ann@example.com"), QStringLiteral("password1"), {}, {}, {}});
    w.button(QStringLiteral("submitButton"))->click();
    QTRY_COMPARE(w.errorText(), QStringLiteral("邮箱或密码错误"));
    QCOMPARE(w.host->entries().size(), 1);
    QVERIFY(w.button(QStringLiteral("submitButton"))->isEnabled());
    QCOMPARE(w.input(QStringLiteral("emailInput"))->text(), QStringLiteral("ann@example.com"));
    QCOMPARE(w.input(QStringLiteral("passwordInput"))->text(), QStringLiteral("password1"));
    QVERIFY(!state.token());
}

void TestSignIn::secondFactorContinuesInTheDialog() {
    H h;
    h.backend.route("POST", kLogin, account::mfaRequired(QStringLiteral("ch-1")));
    h.backend.routeSequence("POST", kMfaVerify,
                            {account::refused(400, QStringLiteral("验证码错误")), account::session(QStringLiteral("tok-2"))});
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    type(w, {{}, QStringLiteral("ann@example.com"), QStringLiteral("password1"), {}, {}, {}});
    w.button(QStringLiteral("submitButton"))->click();
    QTRY_VERIFY(w.dialog());
    // The sheet's spinner keeps turning while the dialog is open.
    QCOMPARE(w.button(QStringLiteral("submitButton"))->property("busy").toBool(), true);
    QVERIFY(!w.button(QStringLiteral("submitButton"))->isEnabled());
    QVERIFY(!w.find(QStringLiteral("signInTab"))->isEnabled());

    auto *code = w.inDialog<QLineEdit>(QStringLiteral("mfaCodeInput"));
    QCOMPARE(code->maxLength(), 8);
    code->setText(QStringLiteral("000000"));
    w.inDialog<QPushButton>(QStringLiteral("mfaVerify"))->click();
    QVERIFY(!w.inDialog<QPushButton>(QStringLiteral("mfaCancel"))->isEnabled());
    QTRY_VERIFY(w.inDialog(QStringLiteral("mfaError")) && w.inDialog(QStringLiteral("mfaError"))->isVisible());
    QCOMPARE(w.inDialog<TextBlock>(QStringLiteral("mfaError"))->text(), QStringLiteral("验证码错误"));
    QVERIFY(w.inDialog<QPushButton>(QStringLiteral("mfaVerify"))->isEnabled());
    QCOMPARE(w.host->entries().size(), 2);

    code->setText(QStringLiteral(" 123456 "));
    w.inDialog<QPushButton>(QStringLiteral("mfaVerify"))->click();
    QTRY_VERIFY(w.host->entries().isEmpty());
    QCOMPARE(state.token(), std::optional<QString>(QStringLiteral("tok-2")));
    const QList<FakeRequest> verifies = h.backend.requests("POST", kMfaVerify);
    QCOMPARE(verifies.size(), 2);
    QCOMPARE(bodyOf(verifies.last()), (QJsonObject{{"challengeToken", "ch-1"}, {"code", "123456"}}));
}

void TestSignIn::cancelledSecondFactorLeavesTheSheet() {
    H h;
    h.backend.route("POST", kLogin, account::mfaRequired(QStringLiteral("ch-1")));
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    type(w, {{}, QStringLiteral("ann@example.com"), QStringLiteral("password1"), {}, {}, {}});
    w.button(QStringLiteral("submitButton"))->click();
    QTRY_VERIFY(w.dialog());
    // A tap beside the dialog does not dismiss it.
    uitest::click(&w.window, QPointF(5, 5));
    QCOMPARE(w.host->entries().size(), 2);
    w.inDialog<QPushButton>(QStringLiteral("mfaCancel"))->click();
    QTRY_COMPARE(w.host->entries().size(), 1);
    QCOMPARE(w.button(QStringLiteral("submitButton"))->property("busy").toBool(), false);
    QVERIFY(w.button(QStringLiteral("submitButton"))->isEnabled());
    QCOMPARE(w.errorText(), QString());
    QVERIFY(h.backend.requests("POST", kMfaVerify).isEmpty());
}

void TestSignIn::sendCode_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QJsonObject>("body"); // empty: refused locally
    QTest::newRow("phone of seven") << "phone" << "1234567" << kPhoneRequest << QJsonObject{};
    QTest::newRow("blank email") << "email" << "   " << kEmailRequest << QJsonObject{};
    QTest::newRow("phone of eight, trimmed") << "phone" << " 12345678 " << kPhoneRequest
                                             << QJsonObject{{"phone", "12345678"}};
    QTest::newRow("email, trimmed") << "email" << " a@b " << kEmailRequest << QJsonObject{{"email", "a@b"}};
}

void TestSignIn::sendCode() {
    QFETCH(QString, mode);
    QFETCH(QString, address);
    QFETCH(QByteArray, path);
    QFETCH(QJsonObject, body);
    H h;
    h.backend.route("POST", path, account::ok());
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    chooseMode(w, mode);
    w.input(mode == QLatin1String("phone") ? QStringLiteral("phoneInput") : QStringLiteral("emailInput"))
        ->setText(address);
    QPushButton *send = w.button(QStringLiteral("sendCode"));
    QCOMPARE(send->text(), t("sendCode"));
    send->click();
    if (body.isEmpty()) {
        QCOMPARE(w.errorText(), t("authValidation"));
        QVERIFY(h.drain());
        QCOMPARE(authRequests(h), 0);
        QCOMPARE(send->text(), t("sendCode"));
        return;
    }
    // No busy state: the button can send again at once.
    QVERIFY(send->isEnabled());
    QTRY_COMPARE(send->text(), t("resendCode"));
    QCOMPARE(w.host->noticeText(), t("codeSent"));
    QCOMPARE(bodyOf(h.backend.requests("POST", path).first()), body);
    // Once sent, the button reads "Resend" in the other code mode too.
    w.button(mode == QLatin1String("phone") ? QStringLiteral("phoneLink") : QStringLiteral("emailCodeLink"))->click();
    w.button(mode == QLatin1String("phone") ? QStringLiteral("emailCodeLink") : QStringLiteral("phoneLink"))->click();
    QVERIFY(w.input(QStringLiteral("codeInput"))->isVisible());
    QCOMPARE(send->text(), t("resendCode"));
}

void TestSignIn::switchingKeepsTextsAndClearsTheError() {
    H h;
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    const Typed typed{QStringLiteral("Ann"), {}, QStringLiteral("pw"), QStringLiteral("pw2"),
                      QStringLiteral("5550001"), QStringLiteral("12")};
    type(w, typed);
    const auto failLocally = [&] {
        w.button(QStringLiteral("submitButton"))->click();
        QVERIFY(!w.errorText().isEmpty());
    };
    const QList<std::function<void()>> switches = {
        [&] { w.button(QStringLiteral("phoneLink"))->click(); },
        [&] { w.button(QStringLiteral("phoneLink"))->click(); },
        [&] { w.button(QStringLiteral("emailCodeLink"))->click(); },
        [&] { w.tapTab("createAccountTab"); },
        [&] { w.tapTab("signInTab"); },
    };
    for (const auto &change : switches) {
        failLocally();
        change();
        QCOMPARE(w.errorText(), QString());
    }
    // Registration turned the email-code mode off.
    QVERIFY(w.input(QStringLiteral("passwordInput"))->isVisible());
    QCOMPARE(w.input(QStringLiteral("nameInput"))->text(), typed.name);
    QCOMPARE(w.input(QStringLiteral("passwordInput"))->text(), typed.password);
    QCOMPARE(w.input(QStringLiteral("confirmInput"))->text(), typed.confirm);
    QCOMPARE(w.input(QStringLiteral("phoneInput"))->text(), typed.phone);
    QCOMPARE(w.input(QStringLiteral("codeInput"))->text(), typed.code);
}

void TestSignIn::codeInputTakesSixCharacters() {
    H h;
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    chooseMode(w, QStringLiteral("email"));
    QLineEdit *code = w.input(QStringLiteral("codeInput"));
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("1234567"));
    QCOMPARE(code->text(), QStringLiteral("123456"));
}

void TestSignIn::secretsStayHidden() {
    H h;
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    chooseMode(w, QStringLiteral("register"));
    const QString secret = QStringLiteral("hunter2-secret");
    for (const char *name : {"passwordInput", "confirmInput"}) {
        QLineEdit *input = w.input(QString::fromLatin1(name));
        input->setText(secret);
        QCOMPARE(input->echoMode(), QLineEdit::Password);
        QVERIFY(input->inputMethodHints() & Qt::ImhSensitiveData);
        QVERIFY(!input->accessibleName().contains(secret));
        QVERIFY(!input->toolTip().contains(secret));
        QCOMPARE(input->displayText().contains(secret), false);
    }
    // Each eye shows its own field only.
    auto *eye = w.input(QStringLiteral("passwordInput"))->findChild<QAction *>(QStringLiteral("passwordEye"));
    QVERIFY(eye);
    eye->trigger();
    QCOMPARE(w.input(QStringLiteral("passwordInput"))->echoMode(), QLineEdit::Normal);
    QCOMPARE(w.input(QStringLiteral("confirmInput"))->echoMode(), QLineEdit::Password);
    eye->trigger();
    QCOMPARE(w.input(QStringLiteral("passwordInput"))->echoMode(), QLineEdit::Password);
    QVERIFY(w.input(QStringLiteral("codeInput"))->inputMethodHints() & Qt::ImhSensitiveData);
}

void TestSignIn::forgottenPassword() {
    H h;
    h.backend.route("POST", kReset, account::ok());
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    w.button(QStringLiteral("forgotLink"))->click();
    QCOMPARE(w.errorText(), t("authValidation"));
    QVERIFY(h.drain());
    QCOMPARE(authRequests(h), 0);

    w.input(QStringLiteral("emailInput"))->setText(QStringLiteral("  ann@example.com "));
    w.button(QStringLiteral("forgotLink"))->click();
    QTRY_COMPARE(w.host->noticeText(), t("resetSent"));
    QCOMPARE(bodyOf(h.backend.requests("POST", kReset).first()), (QJsonObject{{"email", "ann@example.com"}}));
    // The earlier error stays as it was.
    QCOMPARE(w.errorText(), t("authValidation"));
    QCOMPARE(w.host->entries().size(), 1);
}

void TestSignIn::passkeySignIn_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<FakeReply>("verifyReply");
    QTest::addColumn<QString>("error"); // empty: signed in, sheet closed
    QTest::newRow("no email") << "" << account::ok() << t("authValidation");
    QTest::newRow("signed in") << " ann@example.com " << account::session(QStringLiteral("tok-p")) << "";
    QTest::newRow("refused") << "ann@example.com" << account::refused(400, QStringLiteral("Passkey 验证失败"))
                             << QStringLiteral("Passkey 验证失败");
}

void TestSignIn::passkeySignIn() {
    QFETCH(QString, email);
    QFETCH(FakeReply, verifyReply);
    QFETCH(QString, error);
    H h;
    h.platform.passkeys->authenticationAnswer = QStringLiteral("{\"id\":\"cred\"}");
    h.backend.route("POST", "/api/v1/auth/passkey/login/options",
                    FakeReply::envelope(0, QJsonObject{{"publicKey", QJsonObject{{"challenge", "c"}}},
                                                       {"challengeId", "cid"}}));
    h.backend.route("POST", "/api/v1/auth/passkey/login/verify", verifyReply);
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    w.input(QStringLiteral("emailInput"))->setText(email);
    w.button(QStringLiteral("passkeyLink"))->click();
    if (error.isEmpty()) {
        QTRY_VERIFY(w.host->entries().isEmpty());
        QCOMPARE(state.token(), std::optional<QString>(QStringLiteral("tok-p")));
        QCOMPARE(bodyOf(h.backend.requests("POST", "/api/v1/auth/passkey/login/options").first()),
                 (QJsonObject{{"email", "ann@example.com"}}));
        return;
    }
    QTRY_COMPARE(w.errorText(), error);
    QCOMPARE(w.host->entries().size(), 1);
    QVERIFY(w.button(QStringLiteral("submitButton"))->isEnabled());
    QVERIFY(w.button(QStringLiteral("passkeyLink"))->isEnabled());
    QVERIFY(!state.token());
}

void TestSignIn::lateAnswersChangeNothing_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::newRow("refusal") << account::refused(401, QStringLiteral("邮箱或密码错误"));
    QTest::newRow("second factor") << account::mfaRequired(QStringLiteral("ch-1"));
    QTest::newRow("success") << account::session(QStringLiteral("tok-late"));
}

void TestSignIn::lateAnswersChangeNothing() {
    QFETCH(FakeReply, reply);
    H h;
    h.backend.route("POST", kLogin, reply.withDelay(300ms));
    AppState &state = loadState(h, false);
    Window w(state);
    showSignInSheet(&w.window, state);
    QPointer<QWidget> sheet = w.sheet();
    type(w, {{}, QStringLiteral("ann@example.com"), QStringLiteral("password1"), {}, {}, {}});
    w.button(QStringLiteral("submitButton"))->click();
    QTRY_COMPARE(h.backend.requests("POST", kLogin).size(), 1);
    uitest::click(w.find(QStringLiteral("signInClose")));
    QVERIFY(w.host->entries().isEmpty());
    QVERIFY(h.drain());
    uitest::settle();
    QVERIFY(w.host->entries().isEmpty());
    QVERIFY(!w.host->isNoticeShown());
    QVERIFY(!sheet);
}

// ---- Two-step verification sheet ----------------------------------------------------------------------------

void TestSignIn::mfaViewFollowsTheProfile_data() {
    QTest::addColumn<bool>("enabled");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestSignIn::mfaViewFollowsTheProfile() {
    QFETCH(bool, enabled);
    H h;
    AppState &state = loadState(h, true, enabled);
    Window w(state);
    showMfaSettingsSheet(&w.window, state);
    QCOMPARE(w.button(QStringLiteral("mfaDisable"))->isVisible(), enabled);
    QCOMPARE(w.button(QStringLiteral("mfaSetUp"))->isVisible(), !enabled);
    QCOMPARE(w.button(QStringLiteral("mfaConfirm"))->isVisible(), false);
    QCOMPARE(w.input(QStringLiteral("mfaCode"))->isVisible(), enabled);
    QCOMPARE(w.find<TextBlock>(QStringLiteral("mfaHint"))->text(),
             enabled ? t("mfaEnabledHint") : t("mfaSetUpHint"));
}

void TestSignIn::disablingMfa_data() {
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("error"); // empty: disabled and closed
    QTest::newRow("accepted") << account::ok() << "";
    QTest::newRow("refused") << account::refused(400, QStringLiteral("验证码错误")) << QStringLiteral("验证码错误");
}

void TestSignIn::disablingMfa() {
    QFETCH(FakeReply, reply);
    QFETCH(QString, error);
    H h;
    AppState &state = loadState(h, true, true);
    h.backend.route("POST", "/api/v1/auth/mfa/disable", reply);
    h.backend.route("GET", "/api/v1/auth/me", account::session(QStringLiteral("tok-1")));
    Window w(state);
    showMfaSettingsSheet(&w.window, state);
    w.input(QStringLiteral("mfaCode"))->setText(QStringLiteral("RC-1234"));
    w.button(QStringLiteral("mfaDisable"))->click();
    QVERIFY(!w.button(QStringLiteral("mfaDisable"))->isEnabled());
    QTRY_COMPARE(h.backend.requests("POST", "/api/v1/auth/mfa/disable").size(), 1);
    QCOMPARE(bodyOf(h.backend.requests("POST", "/api/v1/auth/mfa/disable").first()),
             (QJsonObject{{"code", "RC-1234"}}));
    if (error.isEmpty()) {
        QTRY_VERIFY(w.host->entries().isEmpty());
        QVERIFY(state.profile() && !state.profile()->mfaEnabled);
        return;
    }
    QTRY_COMPARE(w.find<TextBlock>(QStringLiteral("mfaSheetError"))->text(), error);
    QVERIFY(w.find(QStringLiteral("mfaSheetError"))->isVisible());
    QVERIFY(w.button(QStringLiteral("mfaDisable"))->isEnabled());
    QCOMPARE(w.input(QStringLiteral("mfaCode"))->text(), QStringLiteral("RC-1234"));
    QVERIFY(state.profile()->mfaEnabled);
}

void TestSignIn::setUpShowsTheSecretAndPassesCodesOn() {
    H h;
    AppState &state = loadState(h, true, false);
    h.backend.route("POST", "/api/v1/auth/mfa/setup",
                    FakeReply::envelope(0, QJsonObject{{"secret", "JBSWY3DPEHPK3PXP"},
                                                       {"otpauthUri", "otpauth://totp/Tidra:ann?secret=JBSWY3DPEHPK3PXP"},
                                                       {"recoveryCodes", QJsonArray{"aaaa-1111", "bbbb-2222"}}}));
    h.backend.route("POST", "/api/v1/auth/mfa/confirm", account::refused(400, QStringLiteral("验证码错误")));
    Window w(state);
    showMfaSettingsSheet(&w.window, state);
    w.button(QStringLiteral("mfaSetUp"))->click();
    QTRY_VERIFY(w.button(QStringLiteral("mfaConfirm")) && w.button(QStringLiteral("mfaConfirm"))->isVisible());
    QVERIFY(!w.button(QStringLiteral("mfaSetUp"))->isVisible());
    const struct {
        const char *name;
        QString text;
    } shown[] = {{"mfaSecret", QStringLiteral("JBSWY3DPEHPK3PXP")},
                 {"mfaLink", QStringLiteral("otpauth://totp/Tidra:ann?secret=JBSWY3DPEHPK3PXP")},
                 {"mfaRecoveryCodes", QStringLiteral("aaaa-1111  bbbb-2222")}};
    for (const auto &item : shown) {
        auto *label = w.find<QLabel>(QString::fromLatin1(item.name));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), item.text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(!label->accessibleName().contains(item.text));
        QVERIFY(label->toolTip().isEmpty());
    }
    // An empty code goes to the service, whose refusal shows; the set-up stays for another try.
    w.button(QStringLiteral("mfaConfirm"))->click();
    QTRY_COMPARE(w.find<TextBlock>(QStringLiteral("mfaSheetError"))->text(), QStringLiteral("验证码错误"));
    QCOMPARE(bodyOf(h.backend.requests("POST", "/api/v1/auth/mfa/confirm").first()), (QJsonObject{{"code", ""}}));
    QVERIFY(w.find(QStringLiteral("mfaSecret"))->isVisible());
    QCOMPARE(w.host->entries().size(), 1);

    // Closed without confirming: nothing kept, the next opening offers the set-up again.
    w.host->closeAll();
    QVERIFY(h.drain());
    showMfaSettingsSheet(&w.window, state);
    QVERIFY(w.button(QStringLiteral("mfaSetUp"))->isVisible());
    QVERIFY(!w.find(QStringLiteral("mfaSecret"))->isVisible());
    QVERIFY(!state.profile()->mfaEnabled);
}

// ---- Passkey sheet ------------------------------------------------------------------------------------------

void TestSignIn::passkeyRowsShowTheirDay() {
    QCOMPARE(passkeys::createdDateText(QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC)), QStringLiteral("2026-1-5"));
    H h;
    AppState &state = loadState(h, true);
    h.backend.route("GET", kPasskeys,
                    passkeyList({passkey(3, "Laptop", "2025-03-09T01:30:00+08:00"),
                                 passkey(4, "Phone", "2024-12-31T23:59:00Z")}));
    Window w(state);
    showPasskeySettingsSheet(&w.window, state);
    QVERIFY(w.find(QStringLiteral("passkeySpinner"))->isVisible());
    QTRY_VERIFY(w.find(QStringLiteral("passkeyRow:3")));
    QVERIFY(!w.find(QStringLiteral("passkeySpinner"))->isVisible());
    QVERIFY(!w.find(QStringLiteral("passkeyEmpty"))->isVisible());
    // In the order received, the day as the service wrote it (not moved into this machine's zone).
    const QList<QWidget *> rows = w.sheet()->findChildren<QWidget *>(QRegularExpression("^passkeyRow:"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]->objectName(), QStringLiteral("passkeyRow:3"));
    QCOMPARE(rows[0]->property("name").toString(), QStringLiteral("Laptop"));
    QCOMPARE(rows[0]->property("created").toString(), QStringLiteral("Created 2025-3-9"));
    QCOMPARE(rows[1]->property("created").toString(), QStringLiteral("Created 2024-12-31"));
}

void TestSignIn::deletingTheLastPasskey() {
    H h;
    AppState &state = loadState(h, true);
    h.backend.routeSequence("GET", kPasskeys, {passkeyList({passkey(3, "Laptop", "2025-03-09T10:00:00Z")}),
                                               passkeyList({})});
    h.backend.route("POST", "/api/v1/auth/passkeys/3/delete", account::ok().withDelay(150ms));
    Window w(state);
    showPasskeySettingsSheet(&w.window, state);
    QTRY_VERIFY(w.find(QStringLiteral("passkeyRow:3")));
    QWidget *remove = w.find(QStringLiteral("passkeyRow:3"))->findChild<QWidget *>(QStringLiteral("passkeyDelete"));
    uitest::click(remove);
    QVERIFY(!remove->isEnabled());
    QVERIFY(!w.button(QStringLiteral("passkeyAdd"))->isEnabled());
    QTRY_VERIFY(w.find(QStringLiteral("passkeyEmpty"))->isVisible());
    QCOMPARE(w.find<TextBlock>(QStringLiteral("passkeyEmpty"))->text(), t("passkeyEmpty"));
    QVERIFY(!w.find(QStringLiteral("passkeyRow:3")));
    QVERIFY(w.button(QStringLiteral("passkeyAdd"))->isEnabled());
    QCOMPARE(h.backend.requests("POST", "/api/v1/auth/passkeys/3/delete").size(), 1);
    QCOMPARE(w.host->entries().size(), 1);
}

void TestSignIn::failedFirstLoadKeepsTheSpinner() {
    H h;
    AppState &state = loadState(h, true);
    h.backend.route("GET", kPasskeys, account::refused(500, QStringLiteral("服务暂不可用")));
    Window w(state);
    showPasskeySettingsSheet(&w.window, state);
    QTRY_VERIFY(w.find(QStringLiteral("passkeyError"))->isVisible());
    QCOMPARE(w.find<TextBlock>(QStringLiteral("passkeyError"))->text(), QStringLiteral("服务暂不可用"));
    QVERIFY(w.find(QStringLiteral("passkeySpinner"))->isVisible());
    QVERIFY(!w.find(QStringLiteral("passkeyEmpty"))->isVisible());
}

void TestSignIn::addingThisDevice_data() {
    QTest::addColumn<bool>("authenticatorFails");
    QTest::newRow("registered") << false;
    QTest::newRow("authenticator fails") << true;
}

void TestSignIn::addingThisDevice() {
    QFETCH(bool, authenticatorFails);
    H h;
    AppState &state = loadState(h, true);
    h.platform.passkeys->registrationAnswer = QStringLiteral("{\"id\":\"new\"}");
    if (authenticatorFails)
        h.platform.passkeys->failWith = PasskeyError::Kind::Cancelled;
    h.backend.route("POST", "/api/v1/auth/passkey/register/options",
                    FakeReply::envelope(0, QJsonObject{{"publicKey", QJsonObject{{"challenge", "c"}}}}));
    h.backend.route("POST", "/api/v1/auth/passkey/register/verify", account::ok());
    h.backend.routeSequence("GET", kPasskeys, {passkeyList({}), passkeyList({passkey(8, "This PC", "2025-03-04T10:00:00Z")})});
    Window w(state);
    showPasskeySettingsSheet(&w.window, state);
    QTRY_VERIFY(w.find(QStringLiteral("passkeyEmpty"))->isVisible());
    w.button(QStringLiteral("passkeyAdd"))->click();
    QVERIFY(!w.button(QStringLiteral("passkeyAdd"))->isEnabled());
    QTRY_VERIFY(w.button(QStringLiteral("passkeyAdd"))->isEnabled());
    if (authenticatorFails) {
        QCOMPARE(w.find<TextBlock>(QStringLiteral("passkeyError"))->text(), QStringLiteral("fake passkey failure"));
        QVERIFY(w.find(QStringLiteral("passkeyEmpty"))->isVisible());
        QCOMPARE(h.backend.requests("GET", kPasskeys).size(), 1);
        return;
    }
    QVERIFY(w.find(QStringLiteral("passkeyRow:8")));
    QVERIFY(!w.find(QStringLiteral("passkeyError"))->isVisible());
    QCOMPARE(h.backend.requests("GET", kPasskeys).size(), 2);
}

// ---- Screenshots --------------------------------------------------------------------------------------------

void TestSignIn::screenshots() {
    H h;
    AppState &state = loadState(h, true);
    h.backend.route("GET", kPasskeys, passkeyList({passkey(3, "MacBook Pro", "2025-03-09T10:00:00Z"),
                                                   passkey(4, "Pixel 8", "2026-01-05T10:00:00Z")}));
    h.backend.route("POST", "/api/v1/auth/mfa/setup",
                    FakeReply::envelope(0, QJsonObject{{"secret", "JBSWY3DPEHPK3PXP"},
                                                       {"otpauthUri", "otpauth://totp/Tidra:ann?secret=JBSWY3DPEHPK3PXP"},
                                                       {"recoveryCodes", QJsonArray{"aaaa-1111", "bbbb-2222", "cccc-3333"}}}));
    const QList<QSize> sizes = {QSize(1440, 940), QSize(390, 844)};
    for (const QSize size : sizes) {
        for (const bool dark : {false, true}) {
            const QString suffix = QStringLiteral("%1%2").arg(size.width()).arg(dark ? "_dark" : "_light");
            Window w(state, size, dark);
            const auto shoot = [&](const QString &name) {
                uitest::settle();
                QVERIFY(uitest::saveScreenshot(uitest::settledGrab(&w.window), name + suffix + ".png"));
            };
            showSignInSheet(&w.window, state);
            w.input(QStringLiteral("emailInput"))->setText(QStringLiteral("ann@example.com"));
            w.input(QStringLiteral("passwordInput"))->setText(QStringLiteral("short"));
            w.button(QStringLiteral("submitButton"))->click();
            shoot(QStringLiteral("sign_in_"));
            chooseMode(w, QStringLiteral("register"));
            w.input(QStringLiteral("passwordInput"))->setText(QStringLiteral("Abcdefgh1"));
            shoot(QStringLiteral("sign_in_register_"));
            w.host->closeAll();
            showMfaSettingsSheet(&w.window, state);
            w.button(QStringLiteral("mfaSetUp"))->click();
            QTRY_VERIFY(w.button(QStringLiteral("mfaConfirm"))->isVisible());
            shoot(QStringLiteral("mfa_setup_"));
            w.host->closeAll();
            showPasskeySettingsSheet(&w.window, state);
            QTRY_VERIFY(w.find(QStringLiteral("passkeyRow:3")));
            shoot(QStringLiteral("passkeys_"));
            w.host->closeAll();
            QVERIFY(h.drain());
        }
    }
}

QTEST_MAIN(TestSignIn)
#include "tst_sign_in.moc"
