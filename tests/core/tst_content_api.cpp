/*
 * Drives a ContentApiClient through real HTTP exchanges with a scripted local FakeBackend and
 * compares both sides: what the caller gets and what the backend received. A typical test
 * registers a reply for a method and path, builds a client with short retry pauses and a fixed
 * clock, runs one task to its end with awaitTask, and turns any exception into a short text
 * through failureOf. The feed tests describe whole paging sessions in a small script language that
 * serveFeed and feedTry turn into replies. Article parsing is checked without a network by calling
 * readArticle directly and picking single fields with describe. Tables pair a `_data` slot with
 * the slot of the same name, so columns must be filled and fetched with matching names and types.
 */
#include "core/models/article_limits.h"
#include "core/services/content_api.h"

#include "core/services/api_exceptions.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/article_ids.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include <mutex>

using namespace std::chrono_literals;

// Lets a whole reply be the type of a table column, so a row can carry the backend's answer next
// to the expected result.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// The time every client built with fixedClock takes for "now". Rows about unreadable or absent
// publication times compare with exactly this value, so it has to be a constant and in UTC.
const QDateTime kNow(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);

// Returns a callable rather than a time, because the client asks its clock whenever it needs the
// time; here each call gives kNow.
Clock fixedClock() {
    return [] { return kNow; };
}

// Short waits between feed tries keep the table fast; the real pauses have a test of their own.
std::unique_ptr<ContentApiClient> clientFor(const FakeBackend &backend,
                                            std::chrono::milliseconds limit = 2s) {
    // The two pauses lie between three tries, which is why the tables expect 3 requests for a page
    // that keeps failing. The limit can be lowered per test, so that a time-out doesn't cost the
    // full two seconds.
    return std::make_unique<ContentApiClient>(backend.baseUrl(), limit,
                                              ContentApiClient::RetryDelays{5ms, 10ms}, fixedClock());
}

// Adapts a task without a result to awaitTask by wrapping it in one that yields true. The inner
// task is passed as a parameter, not captured: parameters are moved into the coroutine frame,
// while the temporary lambda and its captures are gone once the call expression ends, possibly
// before the coroutine resumes. An exception from the inner task passes through co_await into the
// outcome.
TaskOutcome<bool> awaitDone(QCoro::Task<> task) {
    return awaitTask([](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)));
}

// What a failure was, in one comparable text: "content:<message>", "transport", "timeout", "format",
// "request"; "" when there was none.
template <class T> QString failureOf(const TaskOutcome<T> &outcome) {
    // Checked before the error, so that a task which ran out of waiting time isn't reported as ""
    // and mistaken for a success.
    if (!outcome.finished)
        return QStringLiteral("unfinished");
    // The empty text means success, and tests rely on that: they look at outcome.value only after
    // seeing an empty failure.
    if (!outcome.error)
        return QString();
    // The outcome holds the failure as an exception_ptr, whose type can be learned only by
    // throwing it again and catching it.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ContentApiException &failure) {
        // The message is part of the result, so the tables also pin down the exact text that a
        // user could be shown.
        return QStringLiteral("content:") + failure.message();
    } catch (const TransportError &failure) {
        // One exception type covers both cases; its kind separates the client's time limit from a
        // connection that broke.
        return failure.kind() == TransportError::Kind::Timeout ? QStringLiteral("timeout")
                                                               : QStringLiteral("transport");
    } catch (const FormatError &) {
        return QStringLiteral("format");
    } catch (const RequestError &) {
        return QStringLiteral("request");
    } catch (...) {
        // No row expects "other", so an exception of any further type makes the comparison fail
        // instead of ending the test run.
        return QStringLiteral("other");
    }
}

// Builds a complete, readable article. Without a title it derives one from the id, so
// articleJson("b") has the title "Title b"; an empty title would make the reader skip the article.
QJsonObject articleJson(const QString &id, const QString &title = QString()) {
    return QJsonObject{{"id", id},
                       {"title", title.isEmpty() ? QStringLiteral("Title ") + id : title},
                       {"category", "tech"},
                       {"publishedAt", "2024-01-01T00:00:00Z"},
                       {"body", QJsonArray{QJsonObject{{"type", "paragraph"}, {"text", "p"}}}}};
}

// Takes hasMore as a JSON value and not as bool, so that a script can also send a wrong type such
// as the text "true".
FakeReply feedPage(const QJsonArray &items, const QJsonValue &hasMore) {
    return FakeReply::envelope(0, QJsonObject{{"items", items}, {"hasMore", hasMore}});
}

// One try of one feed page, written as a token:
//   "12" / "12+"  a good page of 12 articles, without / with hasMore
//   "s503"        that HTTP status with an error envelope
//   "closed", "cut", "slow"  no reply, a body broken off, a reply later than the time limit
//   "junk"        a body that is not JSON;  "array" the JSON "[]"
//   "err" / "errnomsg"  code 7 with / without a message
//   "noitems+"    data without items;  "bad3+" three elements that are no articles
//   "morestr"     50 articles with hasMore "true" (a text);  "badbody" an article whose body is no array
FakeReply feedTry(const QString &token, int page) {
    // Puts the page number into each id: page 2 gives "p2-0", "p2-1" and so on. The feed drops
    // repeated ids, so articles of different pages must differ for the expected counts to be plain
    // sums.
    const auto articles = [page](int count) {
        QJsonArray items;
        for (int i = 0; i < count; ++i)
            items.append(articleJson(QStringLiteral("p%1-%2").arg(page).arg(i)));
        return items;
    };
    // The second character has to be a digit, otherwise "slow" would be taken for a status. "s503"
    // gives status 503 together with code 1, so status and body both speak of failure.
    if (token.size() > 1 && token.at(0) == 's' && token.at(1).isDigit())
        return FakeReply::envelope(1, QJsonValue::Null, "failed", token.mid(1).toInt());
    if (token == "closed")
        return FakeReply::closed();
    if (token == "cut") {
        FakeReply reply = feedPage(articles(50), true);
        // Half of the actual body length, so the break falls inside the JSON whatever the articles
        // add up to.
        reply.cutAfter = reply.body.size() / 2;
        return reply;
    }
    // The 700 ms must stay above the 400 ms limit that feedPaging gives its client; with a longer
    // limit this would be an ordinary good page.
    if (token == "slow")
        return feedPage(articles(1), false).withDelay(700ms);
    if (token == "junk")
        return FakeReply::raw(200, "<html>busy</html>", "text/html");
    if (token == "array")
        return FakeReply::raw(200, "[]");
    if (token == "err")
        return FakeReply::envelope(7, QJsonValue::Null, QStringLiteral("维护中"));
    if (token == "errnomsg")
        return FakeReply::envelope(7, QJsonValue::Null);
    if (token == "noitems+")
        return FakeReply::envelope(0, QJsonObject{{"hasMore", true}});
    // Three ways to be unreadable: a number, an object without title and an object without id. The
    // array itself isn't empty, which is what sets this page apart from "0+".
    if (token == "bad3+")
        return feedPage(QJsonArray{1, QJsonObject{{"id", "x"}}, QJsonObject{{"title", "no id"}}}, true);
    if (token == "morestr")
        return feedPage(articles(50), "true");
    if (token == "badbody") {
        // Id and title stay good, so the article isn't simply skipped and the text in place of the
        // body array is what makes reading fail.
        QJsonObject broken = articleJson("broken");
        broken["body"] = "not blocks";
        return feedPage(QJsonArray{broken}, false);
    }
    // Everything left is a count: "50+" loses its plus and gives 50 with hasMore, "10" gives 10
    // without. A word not handled above converts to 0 and so becomes an empty last page, so a new
    // token needs its own branch before this point.
    const bool more = token.endsWith('+');
    return feedPage(articles(QStringView(token).left(token.size() - (more ? 1 : 0)).toInt()), more);
}

// Serves the feed from a script of pages separated by blanks, each a list of tries separated by commas (the
// last try repeats). Pages beyond the script answer 404.
void serveFeed(FakeBackend &backend, const QString &pageScript) {
    // State that lasts over the requests of one test: the parsed script and the number of tries
    // made so far for each page. The mutex guards the counters, which each request for a scripted
    // page changes.
    struct Script {
        std::mutex mutex;
        QList<QStringList> pages;
        QMap<int, int> tries;
    };
    // Shared ownership, because serveFeed returns before the first request comes in; the route's
    // handler keeps the script alive.
    auto script = std::make_shared<Script>();
    // "s500,cut,50 7" becomes page 1 with the tries s500, cut, 50 and page 2 with the single try
    // 7.
    for (const QString &page : pageScript.split(' ', Qt::SkipEmptyParts))
        script->pages.append(page.split(','));
    backend.route("GET", "/api/v1/feed", [script](const FakeRequest &request) {
        // A page parameter that is absent or not a number converts to 0 and falls into the 404
        // branch below.
        const int page = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("page").toInt();
        std::lock_guard lock(script->mutex);
        if (page < 1 || page > script->pages.size())
            return FakeReply::envelope(404, QJsonValue::Null, "no page", 404);
        const QStringList &tries = script->pages.at(page - 1);
        // A page asked for the first time gets a new entry of 0, and the value before the
        // increment is used: the first try has index 0.
        const int attempt = script->tries[page]++;
        // Clamps to the last try, so for "s500,4+" the attempts 0, 1, 2 give s500, 4+, 4+. The
        // template argument is spelled out because the two operands have different integer types
        // and std::min would not deduce one.
        return feedTry(tries.at(std::min<qsizetype>(attempt, tries.size() - 1)), page);
    });
}

// JSON written with single quotes, to keep the tables readable.
QByteArray j(const char *text) {
    // Replaces every single quote, so the text can't contain an apostrophe. Text without quotes
    // passes unchanged, and rows use that too: a bare literal would enter a table as QString,
    // while a QByteArray column needs exactly this type.
    return QByteArray(text).replace('\'', '"');
}

// Text that doesn't parse gives an empty object and no error, so a typing mistake in a row acts
// like "{}".
QJsonObject parseObject(const QByteArray &json) {
    return QJsonDocument::fromJson(json).object();
}

// One field of a read article as text, for the reading table.
QString describe(const std::optional<NewsArticle> &article, const QString &field) {
    // Answered before the check for a skipped article, since "no" is a valid expectation here
    // while the other fields need an article to read from.
    if (field == "present")
        return article ? "yes" : "no";
    if (!article)
        return "<skipped>";
    const NewsArticle &a = *article;
    // The first entry is a pair of language code and text. readArticle makes one entry, for the
    // language it was asked for, so the first is the one under test.
    const ArticleText &text = a.texts().first().second;
    if (field == "id")
        return a.id();
    if (field == "category")
        return a.category().name();
    if (field == "subcategory")
        return a.subcategory() + "/" + a.subcategoryName();
    if (field == "coverAsset")
        return a.coverAsset();
    if (field == "imageUrl")
        return a.imageUrl();
    // Normalised to UTC with milliseconds, so that the same moment gives the same text whatever
    // offset it was written with.
    if (field == "publishedAt")
        return a.publishedAt().toUTC().toString(Qt::ISODateWithMs);
    if (field == "source")
        return a.source() + "|" + a.sourceUrl();
    if (field == "views")
        return QString::number(a.views());
    // Each flag appears as 1 or 0, in the order featured, breaking, audio.
    if (field == "flags")
        return QStringLiteral("%1 %2 %3").arg(a.featured()).arg(a.breaking()).arg(a.audioAvailable());
    if (field == "slug")
        return a.slug();
    if (field == "videoUrl")
        return a.videoUrl();
    if (field == "texts") {
        QStringList codes;
        for (const auto &entry : a.texts())
            codes.append(entry.first);
        return codes.join(',');
    }
    if (field == "title")
        return text.title;
    // The brackets make surrounding blanks visible and keep an empty subtitle, "[]", apart from an
    // absent one.
    if (field == "subtitle")
        return text.subtitle ? "[" + *text.subtitle + "]" : "<none>";
    if (field == "summary")
        return text.summary;
    if (field == "paragraphs")
        return text.paragraphs.join('|');
    if (field == "tags")
        return text.tags.join('|');
    if (field == "images") {
        QStringList images;
        for (const ArticleImage &image : a.images())
            images.append(
                QStringLiteral("%1;%2;%3;%4").arg(image.url, image.alt, image.caption).arg(image.after));
        return images.join('|');
    }
    // A misspelt field name in a row ends here and fails the comparison, instead of passing by
    // chance with an empty text.
    return "<unknown field>";
}

} // namespace

// The tests share no members: each one creates the backend and client it needs, so the order of
// the slots doesn't matter and request lists begin empty.
class ContentApiTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Feed --------------------------------------------------------------------------------------------

    void feedPaging_data() {
        // `script` is read by serveFeed.
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("expectedCount");
        // A negative value means that the number of requests is not checked.
        QTest::addColumn<int>("expectedRequests");
        // In the notation of failureOf; "" stands for success, and expectedCount counts only in
        // that case.
        QTest::addColumn<QString>("failure");

        QTest::newRow("one page") << "3" << 3 << 1 << "";
        // 50 + 50 + 10 = 110 articles from 3 requests; the third page has no hasMore and ends the
        // feed.
        QTest::newRow("until hasMore is false") << "50+ 50+ 10" << 110 << 3 << "";
        QTest::newRow("empty page ends despite hasMore") << "50+ 0+ 50" << 50 << 2 << "";
        // The script holds 21 full pages, so a 21st request would be answered with more articles.
        // Stopping at 20 × 50 = 1000 therefore comes from the client's own bound and not from
        // running out of pages.
        QTest::newRow("twenty pages at most") << QStringList(21, "50+").join(' ') << 1000 << 20 << "";
        // A page without an item list ends the feed quietly even though it says hasMore; the third
        // page would add 50 if it were asked for.
        QTest::newRow("page without items ends") << "50+ noitems+ 50" << 50 << 2 << "";
        // The text "true" doesn't count as more to come, so the second page is not requested.
        QTest::newRow("hasMore must be the literal true") << "morestr 50" << 50 << 1 << "";
        // 50 + 0 + 5 = 55. What ends the feed is an empty item array, not a page from which
        // nothing could be read.
        QTest::newRow("unreadable elements still count as a page") << "50+ bad3+ 5" << 55 << 3 << "";
        // An error code in a proper answer is final and isn't tried again: 2 requests, not 4. The
        // articles collected before it are returned as a success.
        QTest::newRow("error answer on page 2 keeps page 1") << "50+ err" << 50 << 2 << "";
        QTest::newRow("error answer on page 1") << "err" << 0 << 1 << QStringLiteral("content:维护中");
        QTest::newRow("error answer without message")
            << "errnomsg" << 0 << 1 << QStringLiteral("content:内容接口返回错误");
        QTest::newRow("body that is no object")
            << "array" << 0 << 1 << QStringLiteral("content:内容接口返回错误");
        // The first page arrived but gave no articles, so there is nothing to keep and the error
        // of page 2 reaches the caller.
        QTest::newRow("error after nothing readable")
            << "bad3+ err" << 0 << 2 << QStringLiteral("content:维护中");
        // A bad status and a broken body use up the same three tries: s500, cut, then the good
        // page.
        QTest::newRow("retried until a try succeeds") << "s500,cut,50" << 50 << 3 << "";
        QTest::newRow("cut body is retried") << "cut,cut,40" << 40 << 3 << "";
        // One request for page 1 and three for page 2 make 4; the failure is dropped because page
        // 1 has already given articles.
        QTest::newRow("page 2 failing three times keeps page 1") << "50+ s503" << 50 << 4 << "";
        QTest::newRow("page 2 broken three times keeps page 1") << "50+ cut" << 50 << 4 << "";
        QTest::newRow("page 1 failing three times")
            << "s503" << 0 << 3 << QStringLiteral("content:内容接口 HTTP 503");
        // The status is judged as it arrives: 302 isn't followed, but tried again and reported
        // like an error status.
        QTest::newRow("a redirect is no success")
            << "s302" << 0 << 3 << QStringLiteral("content:内容接口 HTTP 302");
        // The tries fail in different ways and the last one decides: here the broken body, in the
        // next row the status 502.
        QTest::newRow("last try's failure is raised") << "s503,s502,cut" << 0 << 3 << "transport";
        QTest::newRow("status after transport failures")
            << "cut,cut,s502" << 0 << 3 << QStringLiteral("content:内容接口 HTTP 502");
        // All three tries exceed the 400 ms limit, so a time-out is retried like other transport
        // failures.
        QTest::newRow("time-outs") << "slow" << 0 << 3 << "timeout";
        // Qt itself sends a request again once when the connection closes before any answer, so the number of
        // requests that arrive is not the number of tries here.
        QTest::newRow("connection closed without answer") << "closed" << 0 << -1 << "transport";
        QTest::newRow("body that is not JSON is not retried") << "junk" << 0 << 1 << "format";
        // Unlike a bad status or an error code, an unreadable body on page 2 is raised even though
        // page 1 already gave 50 articles.
        QTest::newRow("body that is not JSON on a later page") << "50+ junk" << 0 << 2 << "format";
        // Valid JSON with an article of the wrong shape is treated like text that is no JSON: no
        // retry, and the earlier page isn't returned.
        QTest::newRow("malformed article array") << "50+ badbody" << 0 << 2 << "format";
    }

    void feedPaging() {
        // One row is one paging session: run the script to its end, then check the result and the
        // trail of requests it left at the backend.
        QFETCH(QString, script);
        QFETCH(int, expectedCount);
        QFETCH(int, expectedRequests);
        QFETCH(QString, failure);

        FakeBackend backend;
        serveFeed(backend, script);
        const auto client = clientFor(backend, 400ms);
        // The outer limit has to cover all tries and pages of a row; it is there to end a hanging
        // test, not to test the client's own limit.
        const auto outcome = awaitTask(client->fetchFeed(AppLanguage::english), 20s);

        QCOMPARE(failureOf(outcome), failure);
        const QList<FakeRequest> requests = backend.requests("GET", "/api/v1/feed");
        if (expectedRequests >= 0)
            QCOMPARE(requests.size(), expectedRequests);
        // On a failure there is no value to read, so the list is looked at only in rows that
        // expect success.
        if (failure.isEmpty()) {
            const QStringList got = ids(*outcome.value);
            QCOMPARE(got.size(), expectedCount);
            // Equal sizes of set and list mean that no id occurs twice.
            QCOMPARE(QSet<QString>(got.cbegin(), got.cend()).size(), expectedCount);
        }
        // Pages are asked for in order, never skipped.
        int lastPage = 0;
        for (const FakeRequest &request : requests) {
            const int page = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("page").toInt();
            // A retry repeats the number and the next page adds one, so "50+ s503" leaves the
            // trail 1, 2, 2, 2. Starting from 0 lets the first request be page 1.
            QVERIFY(page == lastPage || page == lastPage + 1);
            lastPage = page;
        }
    }

    void feedRequest() {
        FakeBackend backend;
        // Two small pages are enough to see the page number change while the rest of the query
        // stays the same.
        serveFeed(backend, "2+ 1");
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchFeed(AppLanguage::chinese));
        QVERIFY(outcome.succeeded());

        const QList<FakeRequest> requests = backend.requests();
        // A failed comparison returns from the test, so the indexing below stays within the list.
        QCOMPARE(requests.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(requests[i].method, "GET");
            QCOMPARE(requests[i].path, "/api/v1/feed");
            // Compared as one exact text, so the order of the parameters and the fixed section,
            // page size and sorting are checked as well. j() only supplies the QByteArray here.
            QCOMPARE(requests[i].query, j("lang=zh-CN&section=top&page=") + QByteArray::number(i + 1) +
                                            "&pageSize=50&sort=latest");
            QCOMPARE(requests[i].header("Accept"), "application/json");
            // The general feed is asked for without credentials.
            QVERIFY(!requests[i].hasHeader("Authorization"));
        }
        // Pages are joined in the order they were fetched, and articles keep their order within a
        // page.
        QCOMPARE(ids(*outcome.value), (QStringList{"p1-0", "p1-1", "p2-0"}));
        // The language sent as `lang` is also the code under which the text of each article is
        // stored.
        QCOMPARE(outcome.value->first().texts().first().first, "zh-CN");
    }

    void feedKeepsFirstOccurrence() {
        FakeBackend backend;
        // Page 2 repeats "b" with another title and "a" in another place, to show both which copy
        // wins and where it stays.
        backend.routeSequence(
            "GET", "/api/v1/feed",
            {feedPage({articleJson("a"), articleJson("b", "B from page 1"), articleJson("c")}, true),
             feedPage(
                 {articleJson("d"), articleJson("b", "B from page 2"), articleJson("a"), articleJson("e")},
                 false)});
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchFeed(AppLanguage::english));
        QVERIFY(outcome.succeeded());
        // Repeats are dropped from the later page: a, b, c keep their places and only d and e are
        // added.
        QCOMPARE(ids(*outcome.value), (QStringList{"a", "b", "c", "d", "e"}));
        QCOMPARE(outcome.value->at(1).textFor(AppLanguage::english).title, "B from page 1");
    }

    // An article that carries far more than any real one: what is read stays within the bounds, and a cut
    // never splits a character as the reader sees it.
    void oversizedArticleIsBoundedWhereRead() {
        using namespace articlelimits;
        // Written with a separate combining accent; the single code point for the letter would be
        // one unit and could not be split.
        const QString accent = QStringLiteral("e\u0301");               // two units, one character
        const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // four units, one character
        QJsonArray body;
        // The first paragraph is plain and far too long, so it is cut to exactly kMaxTextLength
        // units. This row needs kMaxTextLength to stay at or below 20000.
        body.append(QJsonObject{{"type", "paragraph"}, {"text", QString(20000, QLatin1Char('a'))}});
        // One unit over the bound, with the bound lying between the letter and its accent. A plain
        // cut would leave a bare "e"; expected is the text without the whole character,
        // kMaxTextLength - 1 units.
        body.append(QJsonObject{{"type", "paragraph"}, {"text", QString(kMaxTextLength - 1, QLatin1Char('x')) + accent}});
        // The bound falls after two of the four units, between the hand and its skin tone. No
        // surrogate pair would be broken there, yet the visible character would change, so all
        // four units have to go.
        body.append(QJsonObject{{"type", "paragraph"}, {"text", QString(kMaxTextLength - 2, QLatin1Char('y')) + thumb}});
        // Together with the three paragraphs above this makes kMaxParagraphs + 503. They are
        // short, so that the count is reached before the total length runs out.
        for (int i = 0; i < kMaxParagraphs + 500; ++i)
            body.append(QJsonObject{{"type", "paragraph"}, {"text", QStringLiteral("short %1").arg(i)}});
        QJsonArray tags;
        QJsonArray images;
        // 300 entries have to be more than kMaxTags and kMaxImages for the size checks below to
        // say anything.
        for (int i = 0; i < 300; ++i) {
            tags.append(QStringLiteral("tag%1").arg(i));
            images.append(QJsonObject{{"url", QStringLiteral("/media/%1.jpg").arg(i)}, {"after", i}});
        }
        QJsonObject huge = articleJson("huge", QString(3 * kMaxTextLength, QLatin1Char('t')));
        huge.insert("body", body);
        huge.insert("tags", tags);
        huge.insert("images", images);
        huge.insert("summary", QString(kMaxTextLength + 10, QLatin1Char('s')));

        // All paragraphs full: the total runs out before the count does.
        QJsonArray longBody;
        // 40 full paragraphs have to exceed kMaxArticleLength; should that bound be raised beyond
        // 40 × kMaxTextLength, this loop must grow with it.
        for (int i = 0; i < 40; ++i)
            longBody.append(QJsonObject{{"type", "paragraph"}, {"text", QString(kMaxTextLength, QLatin1Char('z'))}});
        QJsonObject longest = articleJson("long");
        longest.insert("body", longBody);

        FakeBackend backend;
        backend.route("GET", "/api/v1/feed", feedPage({huge, longest}, false));
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchFeed(AppLanguage::english), 20s);
        QVERIFY(outcome.succeeded());
        // Being too large is no reason to drop an article: both arrive, shortened.
        QCOMPARE(outcome.value->size(), 2);

        const NewsArticle &article = outcome.value->first();
        const ArticleText text = article.textFor(AppLanguage::english);
        QCOMPARE(text.paragraphs.size(), kMaxParagraphs);
        QCOMPARE(text.paragraphs.at(0), QString(kMaxTextLength, QLatin1Char('a')));
        QCOMPARE(text.paragraphs.at(1), QString(kMaxTextLength - 1, QLatin1Char('x')));
        QCOMPARE(text.paragraphs.at(2), QString(kMaxTextLength - 2, QLatin1Char('y')));
        // Positions 0 to 2 hold the long paragraphs, so position p holds "short p-3". The last
        // position, kMaxParagraphs - 1, therefore shows the number kMaxParagraphs - 4: the front
        // of the body is kept and the end dropped.
        QCOMPARE(text.paragraphs.last(), QStringLiteral("short %1").arg(kMaxParagraphs - 4));
        QCOMPARE(text.title.size(), kMaxTextLength);
        QCOMPARE(text.summary.size(), kMaxTextLength);
        QCOMPARE(text.tags.size(), kMaxTags);
        QCOMPARE(article.images().size(), kMaxImages);

        const QStringList full = outcome.value->at(1).textFor(AppLanguage::english).paragraphs;
        // This and the next check agree only while kMaxArticleLength is a multiple of
        // kMaxTextLength. Otherwise the total could not be made of full paragraphs alone.
        QCOMPARE(full.size(), int(kMaxArticleLength / kMaxTextLength));
        QCOMPARE(full.join(QString()).size(), kMaxArticleLength);
    }

    void feedFirstPageHandler_data() {
        QTest::addColumn<QString>("script");
        // How often the handler is expected to run: once for a usable first page, not at all
        // without one.
        QTest::addColumn<int>("expectedCalls");
        QTest::addColumn<int>("firstPageCount");
        QTest::newRow("several pages") << "2+ 3+ 1" << 1 << 2;
        // An empty item list is still a first page, so the handler runs and gets an empty list.
        QTest::newRow("empty first page") << "0+" << 1 << 0;
        // The failed try is not reported; the handler runs once, with the 4 articles of the second
        // try.
        QTest::newRow("first page retried") << "s500,4+ 1" << 1 << 4;
        QTest::newRow("page 1 fails") << "s500" << 0 << 0;
        // Unlike "0+", an answer without any item list is no page to hand over.
        QTest::newRow("page 1 has no items") << "noitems+" << 0 << 0;
    }

    void feedFirstPageHandler() {
        QFETCH(QString, script);
        QFETCH(int, expectedCalls);
        QFETCH(int, firstPageCount);

        FakeBackend backend;
        serveFeed(backend, script);
        const auto client = clientFor(backend);
        int calls = 0;
        bool laterPageAskedBefore = false;
        QStringList handed;
        const auto outcome =
            awaitTask(client->fetchFeed(AppLanguage::english, [&](const QList<NewsArticle> &first) {
                // Runs in the middle of fetchFeed, so the requests recorded at the backend by now
                // show how far the client has gone.
                ++calls;
                handed = ids(first);
                // The ampersands on both sides keep pageSize, page=10 and the like from matching.
                // Using |= lets one later page found in the list decide, whatever requests follow
                // it.
                for (const FakeRequest &request : backend.requests())
                    laterPageAskedBefore |= !request.query.contains("&page=1&");
            }));
        // Only the end is required here, since "s500" makes the fetch fail and that is fine for
        // this row.
        QVERIFY(outcome.finished);
        QCOMPARE(calls, expectedCalls);
        // Leaves before the success check, because without a first page the fetch itself may have
        // failed.
        if (calls == 0)
            return;
        QCOMPARE(handed.size(), firstPageCount);
        // Handed over before page 2 was asked for; the final list starts with the same articles.
        QVERIFY(!laterPageAskedBefore);
        QVERIFY(outcome.succeeded());
        // What was shown early must stay at the front of the full list, otherwise articles would
        // jump when the rest arrives.
        QCOMPARE(ids(*outcome.value).mid(0, handed.size()), handed);
    }

    void feedWaitsBetweenTries() {
        FakeBackend backend;
        // The recorder lives in shared pointers that the handler copies, so it exists as long as
        // either the handler or this test needs it.
        auto arrivals = std::make_shared<QList<qint64>>();
        auto mutex = std::make_shared<std::mutex>();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        backend.route("GET", "/api/v1/feed", [=](const FakeRequest &request) {
            const int page = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue("page").toInt();
            // Page 1 has to succeed: then the three failures of page 2 don't make the fetch fail,
            // and just the tries with pauses between them are recorded.
            if (page == 1)
                return feedTry("50+", 1);
            std::lock_guard lock(*mutex);
            arrivals->append(clock->elapsed());
            return feedTry("s500", 2);
        });
        ContentApiClient client(backend.baseUrl(), 2s); // the real pauses
        const auto outcome = awaitTask(client.fetchFeed(AppLanguage::english));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->size(), 50);
        // The handler writes the same list under this mutex, so it is also taken for reading.
        std::lock_guard lock(*mutex);
        // Three arrivals give two gaps; checked first, because the indexing below needs all three.
        QCOMPARE(arrivals->size(), 3);
        // A gap holds the pause plus the time of one exchange, so it can be longer than the pause
        // by any amount. That is why lower bounds are checked and no upper ones.
        const qint64 firstPause = arrivals->at(1) - arrivals->at(0);
        const qint64 secondPause = arrivals->at(2) - arrivals->at(1);
        // Timers may fire a little early (coarse timers allow 5 %).
        QVERIFY2(firstPause >= 330, qPrintable(QString::number(firstPause)));
        QVERIFY2(secondPause >= 665, qPrintable(QString::number(secondPause)));
        // Separately from the bounds, the client has to wait longer before the third try than
        // before the second.
        QVERIFY(firstPause < secondPause);
    }

    // ---- Time limit and addresses ------------------------------------------------------------------------

    void timeLimitCoversTheWholeBody() {
        // Constructing with the address alone shows the default limit; nothing is sent in this
        // line.
        QCOMPARE(ContentApiClient(QStringLiteral("https://example.test")).timeLimit(), 25s);

        FakeBackend backend;
        // Each piece comes well within the limit; the whole body would take about 4 s.
        QJsonArray channels;
        for (int i = 0; i < 40; ++i)
            channels.append(QJsonObject{{"slug", QStringLiteral("channel-%1").arg(i)}});
        // The pauses of 60 ms stay far below the 500 ms limit, so a limit on silence between
        // pieces would not trigger. Only one that runs over the whole exchange ends this request.
        backend.route("GET", "/api/v1/channels", FakeReply::envelope(0, channels).trickled(20, 60ms));
        const auto client = clientFor(backend, 500ms);
        QElapsedTimer timer;
        timer.start();
        const auto outcome = awaitTask(client->fetchChannels(AppLanguage::english));
        QCOMPARE(failureOf(outcome), "timeout");
        // Well above the limit, to leave room for a slow machine, but below the time that sending
        // the whole body takes.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    void baseAddressTrailingSlashes() {
        FakeBackend backend;
        backend.route("GET", "/api/v1/channels",
                      FakeReply::envelope(0, QJsonArray{QJsonObject{{"slug", "world"}}}));
        // Two slashes, so that removing just one would still leave a doubled slash in front of the
        // path.
        ContentApiClient client(backend.baseUrl() + "//", 2s);
        QCOMPARE(client.root(), backend.baseUrl());
        const auto outcome = awaitTask(client.fetchChannels(AppLanguage::english));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->size(), 1);
        // Joined with root(), the path has to begin with exactly one slash to match the route.
        QCOMPARE(backend.requests().first().path, "/api/v1/channels");
    }

    // ---- Personalised feed -------------------------------------------------------------------------------

    void personalizedFeed() {
        FakeBackend backend;
        // The items mix readable articles with a number, an empty object and a repeated id, and
        // hasMore invites a second page.
        backend.route(
            "GET", "/api/v1/feed/personalized",
            FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{articleJson("a"), 5, articleJson("b"),
                                                                    articleJson("a"), QJsonObject{}}},
                                               {"personalized", true},
                                               {"personalizationEnabled", true},
                                               {"coldStart", false},
                                               {"hasMore", true},
                                               {"page", 1}}));
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchPersonalizedFeed(AppLanguage::french, "tok-1"));
        QVERIFY(outcome.succeeded());
        // The number and the empty object are skipped, but the second "a" stays: this feed, unlike
        // the general one, doesn't remove repeats.
        QCOMPARE(ids(outcome.value->items), (QStringList{"a", "b", "a"}));
        QVERIFY(outcome.value->personalized);
        QCOMPARE(outcome.value->items.first().texts().first().first, "fr");

        const QList<FakeRequest> requests = backend.requests();
        QCOMPARE(requests.size(), 1); // no further page
        QCOMPARE(requests[0].method, "GET");
        QCOMPARE(requests[0].query, "lang=fr&page=1&pageSize=50");
        QCOMPARE(requests[0].header("Accept"), "application/json");
        // The caller passes the bare token; the scheme word is added by the client.
        QCOMPARE(requests[0].header("Authorization"), "Bearer tok-1");
    }

    void personalizedFeedFailures_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure");
        // Compared only when the row expects success; beside a failure text the value is a filler.
        QTest::addColumn<bool>("personalized");
        // The arguments are code, data, message and status. Undefined takes the place of the
        // message so that the status can be given; code 0 shows that the status alone makes the
        // call fail.
        QTest::newRow("status") << FakeReply::envelope(0, QJsonObject{}, QJsonValue::Undefined, 401)
                                << QStringLiteral("content:个性化接口 HTTP 401") << false;
        QTest::newRow("code with message")
            << FakeReply::envelope(4, QJsonValue::Null, QStringLiteral("请先登录"))
            << QStringLiteral("content:请先登录") << false;
        // A message that is a number is shown as its text, not replaced by the general wording.
        QTest::newRow("numeric message")
            << FakeReply::envelope(4, QJsonValue::Null, 1234) << QStringLiteral("content:1234") << false;
        QTest::newRow("code without message") << FakeReply::envelope(4, QJsonValue::Null)
                                              << QStringLiteral("content:个性化接口返回错误") << false;
        // This and the "data not an object" row differ on purpose: a body that is no object
        // reports an error from the interface, a wrong `data` reports a wrong format.
        QTest::newRow("body an array")
            << FakeReply::raw(200, "[1]") << QStringLiteral("content:个性化接口返回错误") << false;
        QTest::newRow("data not an object") << FakeReply::envelope(0, QJsonArray{})
                                            << QStringLiteral("content:个性化接口返回格式错误") << false;
        // Breaks off after a comma, but as a complete reply, so it counts as bad JSON and not as a
        // transport failure.
        QTest::newRow("not JSON") << FakeReply::raw(200, "{\"code\":0,") << "format" << false;
        QTest::newRow("broken connection") << FakeReply::closed() << "transport" << false;
        // The number 1 is not taken for true, and the call still succeeds.
        QTest::newRow("personalized only when literally true")
            << FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{}}, {"personalized", 1}}) << ""
            << false;
        // Without an item list the answer is a valid empty feed, and the flag beside it is still
        // read.
        QTest::newRow("items missing")
            << FakeReply::envelope(0, QJsonObject{{"personalized", true}}) << "" << true;
    }

    void personalizedFeedFailures() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        QFETCH(bool, personalized);
        FakeBackend backend;
        backend.route("GET", "/api/v1/feed/personalized", reply);
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchPersonalizedFeed(AppLanguage::english, "t"));
        QCOMPARE(failureOf(outcome), failure);
        // Both success rows carry no articles, so the list must be empty in each.
        if (failure.isEmpty()) {
            QVERIFY(outcome.value->items.isEmpty());
            QCOMPARE(outcome.value->personalized, personalized);
        }
    }

    // ---- Channels ----------------------------------------------------------------------------------------

    void channels() {
        FakeBackend backend;
        // Each element tests one rule: a name that is null falls back to the slug, a numeric slug
        // becomes text, an entry with an empty or absent slug is dropped together with its name,
        // and entries that are no objects are skipped. The same rules hold for children.
        const QJsonArray tree{
            QJsonObject{{"slug", "world"},
                        {"name", "World"},
                        {"children", QJsonArray{QJsonObject{{"slug", "asia"}, {"name", QJsonValue::Null}},
                                                QJsonObject{{"name", "no slug"}}, "text",
                                                QJsonObject{{"slug", 7}, {"children", QJsonArray{}}}}}},
            QJsonObject{{"slug", ""}, {"name", "dropped"}}, 42,
            QJsonObject{{"slug", "tech"}, {"children", QJsonValue::Null}}};
        backend.route("GET", "/api/v1/channels", FakeReply::envelope(0, tree));
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchChannels(AppLanguage::japanese));
        QVERIFY(outcome.succeeded());

        const QList<NewsChannel> &channels = *outcome.value;
        // Of the four top-level entries "world" and "tech" remain; the size check also covers the
        // indexing below.
        QCOMPARE(channels.size(), 2);
        QCOMPARE(channels[0].slug, "world");
        QCOMPARE(channels[0].name, "World");
        // Four children were sent; the one without slug and the bare text are gone.
        QCOMPARE(channels[0].children.size(), 2);
        QCOMPARE(channels[0].children[0].slug, "asia");
        QCOMPARE(channels[0].children[0].name, "asia");
        QCOMPARE(channels[0].children[1].slug, "7");
        QCOMPARE(channels[1].slug, "tech");
        QCOMPARE(channels[1].name, "tech");
        // Null in place of the children reads as none and is no error.
        QVERIFY(channels[1].children.isEmpty());

        const FakeRequest request = backend.requests().first();
        QCOMPARE(request.query, "lang=ja");
        QCOMPARE(request.header("Accept"), "application/json");
    }

    void channelsNotSuccess_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure");
        // The data is a good channel list, so an empty result can only come from looking at the
        // status. The row with code 3 works the same way.
        QTest::newRow("status") << FakeReply::envelope(0, QJsonArray{QJsonObject{{"slug", "a"}}},
                                                       QJsonValue::Undefined, 500)
                                << "";
        QTest::newRow("code") << FakeReply::envelope(3, QJsonArray{QJsonObject{{"slug", "a"}}}) << "";
        QTest::newRow("data not an array") << FakeReply::envelope(0, QJsonObject{{"slug", "a"}}) << "";
        QTest::newRow("not JSON") << FakeReply::raw(200, "oops") << "format";
        // The byte 0xff can't occur in UTF-8. The body is rejected as a whole instead of giving a
        // channel with a replacement character in its slug.
        QTest::newRow("bad UTF-8") << FakeReply::raw(200, "{\"code\":0,\"data\":[{\"slug\":\"\xff\"}]}")
                                   << "format";
        QTest::newRow("broken connection") << FakeReply::closed() << "transport";
    }

    void channelsNotSuccess() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        FakeBackend backend;
        backend.route("GET", "/api/v1/channels", reply);
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchChannels(AppLanguage::english));
        // An answer that is understood but unusable gives an empty list; an unreadable body or a
        // broken connection is raised. The column tells the two apart.
        QCOMPARE(failureOf(outcome), failure);
        if (failure.isEmpty())
            QVERIFY(outcome.value->isEmpty());
    }

    // ---- Advertisements ----------------------------------------------------------------------------------

    void ads() {
        FakeBackend backend;
        // Just the first and last entries are usable: the second has an empty headline, the third
        // no id, and the fourth is a text. The first leaves out sponsor and slot to show their
        // defaults, the last sets both.
        const QJsonArray list{QJsonObject{{"creativeId", 17},
                                          {"headline", "Fly east"},
                                          {"image", "/media/ads/plane.jpg"},
                                          {"description", "Cheap seats"},
                                          {"cta", "Book"},
                                          {"targetUrl", "https://air.example/"},
                                          {"videoUrl", "https://v/x.mp4"},
                                          {"impressionToken", "abc"}},
                              QJsonObject{{"creativeId", "c2"}, {"headline", ""}},
                              QJsonObject{{"headline", "no id"}}, "text",
                              QJsonObject{{"creativeId", "c3"},
                                          {"headline", "Protocol-relative"},
                                          {"sponsor", "Acme"},
                                          {"slot", "sidebar"},
                                          {"image", "//cdn.example/pic.png"}}};
        backend.route("GET", "/api/v1/ads", FakeReply::envelope(0, list));
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchAds(AppLanguage::german, "tech", "s 1+2"));
        QVERIFY(outcome.succeeded());

        const QList<AdCreative> &ads = *outcome.value;
        QCOMPARE(ads.size(), 2);
        // The numeric id 17 is handed on as text.
        QCOMPARE(ads[0].creativeId(), "17");
        QCOMPARE(ads[0].sponsor(), "TIDRA NEWS");
        // A path starting with one slash is completed with the backend's address; imageAsset keeps
        // just the file name.
        QCOMPARE(ads[0].image(), backend.baseUrl() + "/media/ads/plane.jpg");
        QCOMPARE(ads[0].imageAsset(), "plane.jpg");
        QCOMPARE(ads[0].slot(), "app-home");
        // Taken from the language of the request, as the creative itself names none.
        QCOMPARE(ads[0].language(), "de");
        QCOMPARE(ads[0].cta(), "Book");
        QCOMPARE(ads[0].targetUrl(), "https://air.example/");
        QCOMPARE(ads[1].sponsor(), "Acme");
        // An address starting with two slashes is no path on the backend. The image is left empty,
        // but the ad stays.
        QCOMPARE(ads[1].image(), "");
        QCOMPARE(ads[1].slot(), "sidebar");

        const FakeRequest request = backend.requests().first();
        // The session "s 1+2" is form-encoded: the blank becomes "+", so the real plus has to
        // become %2B or it would be read back as a blank.
        QCOMPARE(request.query, "slot=app-home&lang=de&platform=windows&section=tech&session=s+1%2B2");
        QCOMPARE(request.header("Accept"), "application/json");
    }

    void adsQueryWithoutOptionalValues() {
        FakeBackend backend;
        backend.route("GET", "/api/v1/ads", FakeReply::envelope(0, QJsonArray{}));
        const auto client = clientFor(backend);
        // Empty section and session are left out of the query, rather than sent as parameters
        // without a value.
        QVERIFY(awaitTask(client->fetchAds(AppLanguage::english, "", "")).succeeded());
        QCOMPARE(backend.requests().first().query, "slot=app-home&lang=en&platform=windows");
    }

    void adsFailuresGiveEmptyList_data() {
        QTest::addColumn<FakeReply>("reply");
        // A complete creative that would be shown if the failure around it were overlooked.
        const QJsonArray one{QJsonObject{{"creativeId", "1"}, {"headline", "h"}}};
        QTest::newRow("status") << FakeReply::envelope(0, one, QJsonValue::Undefined, 503);
        QTest::newRow("code") << FakeReply::envelope(2, one);
        QTest::newRow("data not an array") << FakeReply::envelope(0, QJsonObject{{"items", one}});
        QTest::newRow("not JSON") << FakeReply::raw(200, "<html>");
        QTest::newRow("broken connection") << FakeReply::closed();
        // 800 ms against the client's limit of 300 ms.
        QTest::newRow("time-out") << FakeReply::envelope(0, one).withDelay(800ms);
    }

    void adsFailuresGiveEmptyList() {
        QFETCH(FakeReply, reply);
        FakeBackend backend;
        backend.route("GET", "/api/v1/ads", reply);
        const auto client = clientFor(backend, 300ms);
        const auto outcome = awaitTask(client->fetchAds(AppLanguage::english, "", ""));
        // Ads are optional content: even a broken connection, a time-out or bad JSON ends as a
        // success with an empty list, where channels would raise.
        QVERIFY(outcome.succeeded());
        QVERIFY(outcome.value->isEmpty());
    }

    void trackAdEvent_data() {
        QTest::addColumn<QString>("creativeId");
        // The exact JSON text of the id, quotes included, since number or text is the point of
        // this table.
        QTest::addColumn<QByteArray>("idJson");
        QTest::newRow("decimal id as number") << "123" << j("123");
        // Read as a number, so the leading zeros are lost: "0042" is sent as 42.
        QTest::newRow("leading zero still a number") << "0042" << j("42");
        QTest::newRow("other id as text") << "ad-7" << j("\"ad-7\"");
        // A sign is no digit, so "-5" is sent as text although it would convert to a number.
        QTest::newRow("signed id as text") << "-5" << j("\"-5\"");
        // 24 digits are beyond a 64-bit integer; sent as text they all survive.
        QTest::newRow("too long for a number")
            << "123456789012345678901234" << j("\"123456789012345678901234\"");
    }

    void trackAdEvent() {
        QFETCH(QString, creativeId);
        QFETCH(QByteArray, idJson);
        FakeBackend backend;
        backend.route("POST", "/api/v1/ads/events", FakeReply::envelope(0, QJsonValue::Null));
        const auto client = clientFor(backend);
        // The arguments after the id are language, session, slot and event type; all are plain
        // texts, so a swapped pair would show only in the body below.
        QVERIFY(awaitDone(client->trackAdEvent(creativeId, "en", "sess-1", "app-home", "click")).succeeded());

        const FakeRequest request = backend.requests().first();
        QCOMPARE(request.method, "POST");
        // Compared byte by byte, so the order of keys counts. QJsonObject would write its keys
        // sorted, which is not this order.
        QCOMPARE(request.body, "{\"creativeId\":" + idJson +
                                   ",\"slot\":\"app-home\",\"type\":\"click\",\"language\":\"en\","
                                   "\"platform\":\"windows\",\"session\":\"sess-1\"}");
        QCOMPARE(request.header("Content-Type"), "application/json");
        QVERIFY(!request.hasHeader("Authorization"));
    }

    // ---- Reports that never fail -------------------------------------------------------------------------

    void reports_data() {
        // A name that reports() translates into one client call; body and path of the row have to
        // fit that call.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("record search") << "record" << j("/api/v1/search-history")
                                       << j("{'action':'record','query':'北京 news'}") << j("Bearer tok");
        QTest::newRow("delete search") << "delete" << j("/api/v1/search-history")
                                       << j("{'action':'delete','query':'北京 news'}") << j("Bearer tok");
        QTest::newRow("clear searches")
            << "clear" << j("/api/v1/search-history") << j("{'action':'clear'}") << j("Bearer tok");
        // Progress 40 and completed=false come from the call in reports(); the dwell time of 0 and
        // the platform are added by the client.
        QTest::newRow("reading with token") << "reading" << j("/api/v1/reading-events")
                                            << j("{'articleId':'a-1','progress':40,'completed':false,"
                                                 "'dwellSeconds':0,'platform':'app'}")
                                            << j("Bearer tok");
        // An empty authorization column means that the header must be absent, not sent without a
        // value.
        QTest::newRow("reading without token") << "readingAnonymous" << j("/api/v1/reading-events")
                                               << j("{'articleId':'a-1','progress':95,'completed':true,"
                                                    "'dwellSeconds':0,'platform':'app'}")
                                               << QByteArray();
        QTest::newRow("keyword click")
            << "behavior" << j("/api/v1/behaviors")
            << j("{'kind':'keyword_click','keyword':'北京 news','source':'app'}") << j("Bearer tok");
    }

    void reports() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, authorization);

        // Sent as described, and nothing raised whatever the backend does.
        const QList<FakeReply> replies{FakeReply::envelope(0, QJsonValue::Null),
                                       FakeReply::envelope(1, QJsonValue::Null, "no", 500),
                                       FakeReply::raw(200, "not json"), FakeReply::closed(),
                                       FakeReply::envelope(0, QJsonValue::Null).withDelay(800ms)};
        // Every row runs against all five replies, with a new backend each time, so the recorded
        // requests belong to one reply only. The last one waits longer than the client's limit.
        for (const FakeReply &reply : replies) {
            FakeBackend backend;
            backend.route("POST", path, reply);
            const auto client = clientFor(backend, 300ms);
            const QString query = QStringLiteral("北京 news");
            // The final branch takes "behavior" and also any name not listed, so a new operation
            // needs its own branch.
            QCoro::Task<> task = operation == "record"    ? client->recordSearchHistory("tok", query)
                                 : operation == "delete"  ? client->deleteSearchHistory("tok", query)
                                 : operation == "clear"   ? client->clearSearchHistory("tok")
                                 : operation == "reading" ? client->recordReading("a-1", false, 40, "tok")
                                 : operation == "readingAnonymous" ? client->recordReading("a-1", true, 95)
                                                                   : client->reportBehavior("tok", query);
            // The task can be moved but not copied, and awaiting it uses it up.
            const auto outcome = awaitDone(std::move(task));
            QVERIFY(outcome.succeeded());

            // One try each (Qt may send it once more itself when the connection closes unanswered).
            const QList<FakeRequest> requests = backend.requests();
            QVERIFY(!requests.isEmpty());
            for (const FakeRequest &request : requests) {
                QCOMPARE(request.method, "POST");
                QCOMPARE(request.body, body);
                QCOMPARE(request.header("Content-Type"), "application/json");
                // Presence is checked apart from the value, so that a header sent with an empty
                // value is noticed too.
                QCOMPARE(request.hasHeader("Authorization"), !authorization.isEmpty());
                QCOMPARE(request.header("Authorization"), authorization);
            }
        }
    }

    // ---- Comments ----------------------------------------------------------------------------------------

    void comments() {
        FakeBackend backend;
        // The id "a/b?c d" has to stay a single path segment: the slash becomes %2F, the question
        // mark %3F and the blank %20. Unescaped, the path would have one more level and end at the
        // question mark.
        backend.route(
            "GET", "/api/v1/articles/a%2Fb%3Fc%20d/comments",
            FakeReply::envelope(9, QJsonArray{QJsonObject{{"name", "Li"}, {"body", "first"}}, "skip",
                                              QJsonObject{{"name", "Ann"}, {"body", "second"}}}));
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchComments("a/b?c d"));
        QVERIFY(outcome.succeeded());
        // `code` is not looked at for comments.
        QCOMPARE(outcome.value->size(), 2);
        QCOMPARE(outcome.value->at(0).value("body").toString(), "first");
        QCOMPARE(outcome.value->at(1).value("name").toString(), "Ann");
        const FakeRequest request = backend.requests().first();
        QCOMPARE(request.header("Accept"), "application/json");
        // Also shows that nothing of the id slipped into the query.
        QCOMPARE(request.query, "");
    }

    void commentsNotSuccess_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure");
        QTest::newRow("status") << FakeReply::envelope(0, QJsonArray{QJsonObject{}}, QJsonValue::Undefined,
                                                       404)
                                << "";
        // The status is judged before the body is parsed: with 502 the unreadable text gives an
        // empty list, while the "not JSON" row with status 200 raises a format failure.
        QTest::newRow("status with a body that is not JSON") << FakeReply::raw(502, "<html>") << "";
        QTest::newRow("data not an array") << FakeReply::envelope(0, QJsonObject{}) << "";
        // An array at the top level has no `data` to read and counts as no comments.
        QTest::newRow("body an array") << FakeReply::raw(200, "[{}]") << "";
        QTest::newRow("not JSON") << FakeReply::raw(200, "{") << "format";
        QTest::newRow("broken connection") << FakeReply::closed() << "transport";
    }

    void commentsNotSuccess() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        FakeBackend backend;
        backend.route("GET", "/api/v1/articles/a1/comments", reply);
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchComments("a1"));
        // Empty list or exception, by the same division as for the channels.
        QCOMPARE(failureOf(outcome), failure);
        if (failure.isEmpty())
            QVERIFY(outcome.value->isEmpty());
    }

    void articleIdsThatNameAnotherPath_data() {
        QTest::addColumn<QString>("articleId");
        // These ids can't be made harmless by percent-encoding: the empty one leaves a doubled
        // slash, and "." and ".." are removed when a path is normalised, so ".." would turn
        // .../articles/../comments into .../comments.
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("parent") << "..";
    }

    void articleIdsThatNameAnotherPath() {
        QFETCH(QString, articleId);
        FakeBackend backend;
        const auto client = clientFor(backend);
        // Both the reading and the writing call have to refuse such an id.
        QCOMPARE(failureOf(awaitTask(client->fetchComments(articleId))), "request");
        QCOMPARE(failureOf(awaitTask(client->postComment(articleId, "hi", "tok"))), "request");
        // The refusal comes before anything is sent, so the backend has seen no request.
        QVERIFY(backend.requests().isEmpty());
    }

    void postComment_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << FakeReply::envelope(0, QJsonObject{}) << "" << true;
        // Acceptance depends on the status alone; the body isn't parsed.
        QTest::newRow("200 whatever the body") << FakeReply::raw(200, "not json") << "" << true;
        // A refusal is an ordinary result, false, and not an exception. Just the missing answer in
        // the last row is raised.
        QTest::newRow("refused") << FakeReply::envelope(0, QJsonObject{}, QJsonValue::Undefined, 403) << ""
                                 << false;
        // Exactly 200 counts, not the whole 2xx range.
        QTest::newRow("created is not 200")
            << FakeReply::envelope(0, QJsonObject{}, QJsonValue::Undefined, 201) << "" << false;
        QTest::newRow("broken connection") << FakeReply::closed() << "transport" << false;
    }

    void postComment() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        QFETCH(bool, accepted);
        FakeBackend backend;
        // The "#" of the id is sent as %23; left as it is, it would begin a fragment, which isn't
        // sent to a server at all.
        backend.route("POST", "/api/v1/articles/x%23y/comments", reply);
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->postComment("x#y", "说得好 \"quoted\"", "tok-9"));
        QCOMPARE(failureOf(outcome), failure);
        // `accepted` has a meaning only when the call gave a result.
        if (failure.isEmpty())
            QCOMPARE(*outcome.value, accepted);
        const FakeRequest request = backend.requests().first();
        const QByteArray expectedBody = QStringLiteral("{\"body\":\"说得好 \\\"quoted\\\"\"}").toUtf8();
        QCOMPARE(request.body, expectedBody);
        QCOMPARE(request.header("Content-Type"), "application/json");
        QCOMPARE(request.header("Authorization"), "Bearer tok-9");
    }

    // ---- Preferences -------------------------------------------------------------------------------------

    void fetchPreferences_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure");
        // Also filled in rows that fail, where the test doesn't look at it.
        QTest::addColumn<bool>("personalization");
        QTest::addColumn<bool>("adPersonalization");
        // The defaults differ: personalisation is on and ad personalisation off until the backend
        // says otherwise.
        QTest::newRow("empty data gives the defaults")
            << FakeReply::envelope(0, QJsonObject{}) << "" << true << false;
        // Both values are the opposite of the defaults, so a reader that ignored the data would be
        // noticed.
        QTest::newRow("values") << FakeReply::envelope(0, QJsonObject{{"personalizationEnabled", false},
                                                                      {"adPersonalizationEnabled", true}})
                                << "" << false << true;
        // Code 5 doesn't prevent reading, and the key that is absent takes its own default, false.
        QTest::newRow("code is not looked at")
            << FakeReply::envelope(5, QJsonObject{{"personalizationEnabled", false}}) << "" << false << false;
        // Wrongly shaped data falls back to the defaults, whereas a bad status or unreadable JSON
        // is raised.
        QTest::newRow("data not an object")
            << FakeReply::envelope(0, QJsonArray{false}) << "" << true << false;
        QTest::newRow("status") << FakeReply::envelope(0, QJsonObject{}, QJsonValue::Undefined, 401)
                                << QStringLiteral("content:偏好接口 HTTP 401") << true << false;
        QTest::newRow("not JSON") << FakeReply::raw(200, "nope") << "format" << true << false;
    }

    void fetchPreferences() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        QFETCH(bool, personalization);
        QFETCH(bool, adPersonalization);
        FakeBackend backend;
        backend.route("GET", "/api/v1/recommendation/preferences", reply);
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchRecommendationPreferences("tok"));
        QCOMPARE(failureOf(outcome), failure);
        if (failure.isEmpty())
            QCOMPARE(*outcome.value, (RecommendationPreferences{personalization, adPersonalization}));
        const FakeRequest request = backend.requests().first();
        QCOMPARE(request.header("Accept"), "application/json");
        QCOMPARE(request.header("Authorization"), "Bearer tok");
    }

    void updatePreferences_data() {
        QTest::addColumn<int>("personalization"); // -1: not given
        QTest::addColumn<int>("adPersonalization");
        QTest::addColumn<QByteArray>("body");
        // The expected text also fixes the order of the keys, since the bodies are compared as
        // bytes.
        QTest::newRow("both") << 0 << 1
                              << j("{'personalizationEnabled':false,'adPersonalizationEnabled':true}");
        // A setting that isn't given must be absent from the body; sending a default in its place
        // would overwrite the stored choice.
        QTest::newRow("only ads") << -1 << 1 << j("{'adPersonalizationEnabled':true}");
        QTest::newRow("only personalisation") << 1 << -1 << j("{'personalizationEnabled':true}");
        // With nothing to change the request is still sent, with an empty object.
        QTest::newRow("none") << -1 << -1 << j("{}");
    }

    void updatePreferences() {
        QFETCH(int, personalization);
        QFETCH(int, adPersonalization);
        QFETCH(QByteArray, body);
        // Turns the table's number into the optional argument: -1 gives no value, 0 false and 1
        // true.
        const auto given = [](int value) {
            return value < 0 ? std::nullopt : std::optional<bool>(value == 1);
        };
        FakeBackend backend;
        // The answer is the same in all rows and doesn't follow what was sent: "only
        // personalisation" sends true and is told false.
        backend.route("POST", "/api/v1/recommendation/preferences",
                      FakeReply::envelope(0, QJsonObject{{"personalizationEnabled", false},
                                                         {"adPersonalizationEnabled", true}}));
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(
            client->updateRecommendationPreferences("tok", given(personalization), given(adPersonalization)));
        QVERIFY(outcome.succeeded());
        // The result is therefore what the backend reports as stored, not an echo of the
        // arguments.
        QCOMPARE(*outcome.value, (RecommendationPreferences{false, true}));
        const FakeRequest request = backend.requests().first();
        QCOMPARE(request.body, body);
        QCOMPARE(request.header("Content-Type"), "application/json");
        QCOMPARE(request.header("Authorization"), "Bearer tok");
    }

    void updatePreferencesFailure() {
        FakeBackend backend;
        backend.route("POST", "/api/v1/recommendation/preferences",
                      FakeReply::envelope(0, QJsonObject{}, QJsonValue::Undefined, 500));
        const auto client = clientFor(backend);
        // The last argument is omitted here, so one setting can be changed without naming the
        // other.
        QCOMPARE(failureOf(awaitTask(client->updateRecommendationPreferences("tok", true))),
                 QStringLiteral("content:偏好保存 HTTP 500"));
    }

    // ---- Search history ----------------------------------------------------------------------------------

    void fetchSearchHistory_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("expected");
        // Of six entries three remain: "rain", the number 2024 as text, and the empty query. Null,
        // a bare text and an object without `query` are skipped; an empty text is kept, since it
        // is a value.
        QTest::newRow("queries in order")
            << FakeReply::envelope(
                   0,
                   QJsonObject{{"items", QJsonArray{QJsonObject{{"query", "rain"}},
                                                    QJsonObject{{"query", QJsonValue::Null}}, "bare",
                                                    QJsonObject{{"other", 1}}, QJsonObject{{"query", 2024}},
                                                    QJsonObject{{"query", ""}}}}})
            << "" << QStringList{"rain", "2024", ""};
        // The list in the body is good, so the empty result shows that the status is respected.
        // Even a 401 isn't raised here.
        QTest::newRow("status") << FakeReply::envelope(
                                       0, QJsonObject{{"items", QJsonArray{QJsonObject{{"query", "x"}}}}},
                                       QJsonValue::Undefined, 401)
                                << "" << QStringList{};
        QTest::newRow("items not an array")
            << FakeReply::envelope(0, QJsonObject{{"items", "x"}}) << "" << QStringList{};
        // The list is expected under data.items; an array directly in `data` is not accepted in
        // its place.
        QTest::newRow("data an array")
            << FakeReply::envelope(0, QJsonArray{QJsonObject{{"query", "x"}}}) << "" << QStringList{};
        QTest::newRow("not JSON") << FakeReply::raw(200, "]") << "format" << QStringList{};
    }

    void fetchSearchHistory() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        QFETCH(QStringList, expected);
        FakeBackend backend;
        backend.route("GET", "/api/v1/search-history", reply);
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchSearchHistory("tok"));
        QCOMPARE(failureOf(outcome), failure);
        if (failure.isEmpty())
            QCOMPARE(*outcome.value, expected);
        // Checked in every row, as the request goes out the same way whatever the answer is.
        QCOMPARE(backend.requests().first().header("Authorization"), "Bearer tok");
    }

    // ---- Leaderboard -------------------------------------------------------------------------------------

    void leaderboard() {
        FakeBackend backend;
        // The non-zero code is not looked at, the text "x" is skipped, and "r1" appears twice to
        // see whether repeats are removed.
        backend.route(
            "GET", "/api/v1/leaderboard",
            FakeReply::envelope(3, QJsonArray{articleJson("r1"), "x", articleJson("r2"), articleJson("r1")}));
        const auto client = clientFor(backend);
        const auto outcome = awaitTask(client->fetchLeaderboard(AppLanguage::korean, "saved"));
        QVERIFY(outcome.succeeded());
        // Repeats stay where the backend ranked them, unlike in the general feed.
        QCOMPARE(ids(*outcome.value), (QStringList{"r1", "r2", "r1"}));
        QCOMPARE(outcome.value->first().texts().first().first, "ko");
        const FakeRequest request = backend.requests().first();
        // `kind` is the caller's argument; period and limit are set by the client.
        QCOMPARE(request.query, "lang=ko&kind=saved&period=week&limit=20");
        QCOMPARE(request.header("Accept"), "application/json");
    }

    void leaderboardNotSuccess_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("failure");
        QTest::newRow("status") << FakeReply::envelope(0, QJsonArray{articleJson("a")}, QJsonValue::Undefined,
                                                       500)
                                << "";
        QTest::newRow("data an object")
            << FakeReply::envelope(0, QJsonObject{{"items", QJsonArray{articleJson("a")}}}) << "";
        // Unlike for channels or comments, an unreadable body gives an empty ranking and no format
        // failure.
        QTest::newRow("not JSON") << FakeReply::raw(200, "x") << "";
        QJsonObject broken = articleJson("b");
        // Replaces the body array, so reading this article fails rather than skipping it.
        broken.insert("body", "one paragraph");
        // One malformed article empties the whole ranking; the readable "a" before it isn't
        // returned either.
        QTest::newRow("malformed article")
            << FakeReply::envelope(0, QJsonArray{articleJson("a"), broken}) << "";
        // No answer at all is no ranking to judge; the caller learns of it.
        QTest::newRow("time-out") << FakeReply::envelope(0, QJsonArray{}).withDelay(800ms) << "timeout";
    }

    void leaderboardNotSuccess() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, failure);
        FakeBackend backend;
        backend.route("GET", "/api/v1/leaderboard", reply);
        // The limit of 300 ms lies below the 800 ms delay of the time-out row.
        const auto client = clientFor(backend, 300ms);
        const auto outcome = awaitTask(client->fetchLeaderboard(AppLanguage::english, "read"));
        QCOMPARE(failureOf(outcome), failure);
        if (failure.isEmpty())
            QVERIFY(outcome.value->isEmpty());
    }

    // ---- Reading article objects -------------------------------------------------------------------------

    void readArticle_data() {
        QTest::addColumn<QByteArray>(
            "json"); // merged over {"id":"a1","title":"T"}; "-remove" lists keys to drop
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Without a trailing slash, though readArticle() builds its client with one: addresses
        // completed from a path must not get two.
        const QString root = QStringLiteral("https://api.example.test");

        QTest::newRow("id") << j("{}") << "id"
                            << "a1";
        // `articleId` is the second source of the id, and a number is turned into text.
        QTest::newRow("numeric articleId when no id") << j("{'-remove':['id'],'articleId':42}") << "id"
                                                      << "42";
        // Null counts as absent, so the second source is used.
        QTest::newRow("null id falls back") << j("{'id':null,'articleId':'b7'}") << "id"
                                            << "b7";
        // An empty text counts as given: there is no falling back, and the article is skipped for
        // its empty id.
        QTest::newRow("empty id skips") << j("{'id':'','articleId':'b7'}") << "present"
                                        << "no";
        QTest::newRow("no id skips") << j("{'-remove':['id']}") << "present"
                                     << "no";
        QTest::newRow("empty title skips") << j("{'title':''}") << "present"
                                           << "no";
        QTest::newRow("null title skips") << j("{'title':null}") << "present"
                                          << "no";
        QTest::newRow("numeric title") << j("{'title':2024}") << "title"
                                       << "2024";
        // "ru" is the language that readArticle() passes in; nothing in the JSON names it.
        QTest::newRow("one text in the asked language") << j("{}") << "texts"
                                                        << "ru";

        QTest::newRow("category") << j("{'category':'sports'}") << "category"
                                  << "sports";
        // A category that isn't known falls back to "top", just like an absent one, and the
        // article is kept.
        QTest::newRow("unknown category") << j("{'category':'gossip'}") << "category"
                                          << "top";
        QTest::newRow("no category") << j("{}") << "category"
                                     << "top";
        QTest::newRow("subcategory") << j("{'subcategory':'ai','subcategoryName':'AI'}") << "subcategory"
                                     << "ai/AI";

        QTest::newRow("cover from a path")
            << j("{'image':'/media/covers/city.jpg'}") << "imageUrl" << root + "/media/covers/city.jpg";
        // Covers keep plain http, whereas the video rows below expect an upgrade to https.
        QTest::newRow("cover keeps http") << j("{'image':'http://cdn.example/c.jpg'}") << "imageUrl"
                                          << "http://cdn.example/c.jpg";
        QTest::newRow("cover https") << j("{'image':'https://cdn.example/c.jpg'}") << "imageUrl"
                                     << "https://cdn.example/c.jpg";
        // Refused for covers but completed with https for videos, so the two kinds of address
        // can't share one rule.
        QTest::newRow("protocol-relative cover") << j("{'image':'//cdn.example/c.jpg'}") << "imageUrl"
                                                 << "";
        QTest::newRow("relative cover") << j("{'image':'media/c.jpg'}") << "imageUrl"
                                        << "";
        QTest::newRow("file cover") << j("{'image':'file:///etc/passwd'}") << "imageUrl"
                                    << "";
        // Because of the leading blank the text doesn't start with an accepted scheme or a slash,
        // and covers get no trimming. Videos do.
        QTest::newRow("cover is not trimmed") << j("{'image':' https://cdn.example/c.jpg'}") << "imageUrl"
                                              << "";
        // The last part of the path counts as a packaged picture only if such a picture is known;
        // other names give the default cover.
        QTest::newRow("unpackaged cover name")
            << j("{'image':'/media/covers/unknown-42.jpg'}") << "coverAsset"
            << "default-cover.png";
        // After the final slash no file name is left.
        QTest::newRow("cover name of a folder")
            << j("{'image':'https://cdn.example/covers/'}") << "coverAsset"
            << "default-cover.png";
        // A name taken from the backend must not lead out of the folder of packaged pictures.
        QTest::newRow("cover name climbing out") << j("{'image':'..'}") << "coverAsset"
                                                 << "default-cover.png";

        QTest::newRow("time in UTC") << j("{'publishedAt':'2024-03-05T10:20:30Z'}") << "publishedAt"
                                     << "2024-03-05T10:20:30.000Z";
        // 10:20:30.250 at +08:00 is 02:20:30.250 in UTC; the fraction of a second is kept.
        QTest::newRow("time with offset")
            << j("{'publishedAt':'2024-03-05T10:20:30.250+08:00'}") << "publishedAt"
            << "2024-03-05T02:20:30.250Z";
        // A time without offset is read in the local zone, so this row holds only when the test
        // process runs in UTC.
        QTest::newRow("local time (zone UTC here)")
            << j("{'publishedAt':'2024-03-05T10:20:30'}") << "publishedAt"
            << "2024-03-05T10:20:30.000Z";
        // "Now" is kNow from the fixed clock, which makes an exact comparison possible.
        QTest::newRow("unreadable time is now")
            << j("{'publishedAt':'yesterday'}") << "publishedAt" << kNow.toString(Qt::ISODateWithMs);
        // A number isn't taken as seconds since 1970; only text is read as a time.
        QTest::newRow("numeric time is now")
            << j("{'publishedAt':1700000000}") << "publishedAt" << kNow.toString(Qt::ISODateWithMs);
        QTest::newRow("no time is now") << j("{}") << "publishedAt" << kNow.toString(Qt::ISODateWithMs);

        QTest::newRow("source") << j("{'source':'Reuters','sourceUrl':'https://r.example/1'}") << "source"
                                << "Reuters|https://r.example/1";
        // The default name applies to an absent source only; the empty text in the next row is
        // kept as it is.
        QTest::newRow("no source") << j("{}") << "source"
                                   << "TIDRA NEWS|";
        QTest::newRow("empty source stays empty") << j("{'source':''}") << "source"
                                                  << "|";

        // Cut off, not rounded: rounding 1234.9 would give 1235.
        QTest::newRow("views drop the fraction") << j("{'views':1234.9}") << "views"
                                                 << "1234";
        QTest::newRow("views as text are not a number") << j("{'views':'99'}") << "views"
                                                        << "0";
        // 1e12 doesn't fit a 32-bit int and is held at the largest one, 2147483647, instead of
        // wrapping around.
        QTest::newRow("huge views are held") << j("{'views':1e12}") << "views"
                                             << "2147483647";
        QTest::newRow("no views") << j("{}") << "views"
                                  << "0";

        QTest::newRow("flags") << j("{'featured':true,'breaking':true,'audio':{'available':true}}") << "flags"
                               << "1 1 1";
        // Texts and numbers that other languages would take as true don't set a flag.
        QTest::newRow("flags only from literal true")
            << j("{'featured':'true','breaking':1,'audio':{'available':'yes'}}") << "flags"
            << "0 0 0";
        QTest::newRow("audio must be an object") << j("{'audio':true}") << "flags"
                                                 << "0 0 0";
        QTest::newRow("slug") << j("{'slug':'city-rain'}") << "slug"
                              << "city-rain";

        QTest::newRow("video https") << j("{'videoUrl':'https://v.example/a.mp4'}") << "videoUrl"
                                     << "https://v.example/a.mp4";
        QTest::newRow("video http upgraded") << j("{'videoUrl':'http://v.example/a.mp4'}") << "videoUrl"
                                             << "https://v.example/a.mp4";
        QTest::newRow("video protocol-relative") << j("{'videoUrl':'//v.example/a.mp4'}") << "videoUrl"
                                                 << "https://v.example/a.mp4";
        // The doubled backslash reaches the JSON as \n, so the address ends in a real line break.
        // Blanks and break are removed first, then the path is completed with the root.
        QTest::newRow("video path, trimmed")
            << j("{'videoUrl':'  /media/a.mp4\\n'}") << "videoUrl" << root + "/media/a.mp4";
        QTest::newRow("video file address refused") << j("{'videoUrl':'file:///home/me/a.mp4'}") << "videoUrl"
                                                    << "";
        QTest::newRow("video other scheme refused")
            << j("{'videoUrl':'rtsp://cam.example/live'}") << "videoUrl"
            << "";
        // Neither a scheme nor a leading slash, so there is no telling what it is relative to.
        QTest::newRow("video bare name refused") << j("{'videoUrl':'clip.mp4'}") << "videoUrl"
                                                 << "";
        QTest::newRow("no video") << j("{'videoUrl':'   '}") << "videoUrl"
                                  << "";

        // Blanks alone count as no subtitle, but the trimming serves only this test: " Sub " two
        // rows below keeps its blanks.
        QTest::newRow("subtitle blank") << j("{'subtitle':'  '}") << "subtitle"
                                        << "<none>";
        QTest::newRow("subtitle null") << j("{'subtitle':null}") << "subtitle"
                                       << "<none>";
        QTest::newRow("subtitle untrimmed") << j("{'subtitle':' Sub '}") << "subtitle"
                                            << "[ Sub ]";
        QTest::newRow("summary") << j("{'summary':'In short'}") << "summary"
                                 << "In short";

        // "one" and 3 are kept, the number as text, and the last block gives an empty paragraph
        // because its text is absent, hence the final "|". The image block, the bare text and the
        // untyped object are left out.
        QTest::newRow("paragraph blocks only")
            << j("{'body':[{'type':'paragraph','text':'one'},{'type':'image','text':'no'},'two',"
                 "{'type':'paragraph','text':3},{'text':'untyped'},{'type':'paragraph'}]}")
            << "paragraphs"
            << "one|3|";
        // Null reads as no body, while a text or an object in its place is a format failure.
        QTest::newRow("null body") << j("{'body':null}") << "paragraphs"
                                   << "";
        QTest::newRow("tags as text") << j("{'tags':['rain',7,true]}") << "tags"
                                      << "rain|7|true";

        // Three of seven remain. The first is completed from its path and 2.9 becomes 2; the
        // second has a null url, so source_url is used and upgraded to https; the third gets
        // https, and its position "4" is a text and counts as 0. An empty url blocks the fallback,
        // and the script address, the text and the number are dropped.
        QTest::newRow("images")
            << j("{'images':[{'url':'/m/1.jpg','alt':'A','caption':'C','after':2.9},"
                 "{'url':null,'source_url':'http://o.example/2.jpg'},"
                 "{'source_url':'//o.example/3.jpg','after':'4'},"
                 "{'url':'','source_url':'https://o.example/ignored.jpg'},"
                 "{'url':'javascript:alert'},'text',7]}")
            << "images" << root + "/m/1.jpg;A;C;2|https://o.example/2.jpg;;;0|https://o.example/3.jpg;;;0";
    }

    void readArticle() {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QString, expected);

        // The smallest article that isn't skipped; a row overwrites or adds keys.
        QJsonObject object{{"id", "a1"}, {"title", "T"}};
        const QJsonObject row = parseObject(json);
        for (auto it = row.begin(); it != row.end(); ++it)
            object.insert(it.key(), it.value());
        // Removal comes after merging, so a row can take away the base keys id and title.
        for (const QJsonValue &key : row.value("-remove").toArray())
            object.remove(key.toString());
        // The instruction itself was merged in as a key as well and must not reach the client.
        object.remove("-remove");

        // No backend is needed, as readArticle works on the object alone. The address serves just
        // to complete paths.
        ContentApiClient client(QStringLiteral("https://api.example.test/"), 1s, {}, fixedClock());
        QCOMPARE(describe(client.readArticle(object, "ru"), field), expected);
    }

    void readArticleFormatFailures_data() {
        QTest::addColumn<QByteArray>("json");
        // Id and title are good in all rows, because an article without them would be skipped
        // before its other parts could fail.
        QTest::newRow("body a text") << j("{'id':'a','title':'t','body':'text'}");
        QTest::newRow("body an object") << j("{'id':'a','title':'t','body':{'type':'paragraph'}}");
        QTest::newRow("tags an object") << j("{'id':'a','title':'t','tags':{}}");
        QTest::newRow("images a text") << j("{'id':'a','title':'t','images':'x.jpg'}");
    }

    void readArticleFormatFailures() {
        QFETCH(QByteArray, json);
        ContentApiClient client(QStringLiteral("https://api.example.test"), 1s, {}, fixedClock());
        // A row whose JSON doesn't parse becomes an empty object, which is skipped without an
        // exception, so a typing mistake makes this check fail.
        QVERIFY_THROWS_EXCEPTION(FormatError, client.readArticle(parseObject(json), "en"));
    }
};

// Supplies a main() with a QCoreApplication, whose event loop the network classes need, but
// without any GUI. The moc output is included after it because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(ContentApiTest)
#include "tst_content_api.moc"
