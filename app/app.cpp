#include "app.h"

#include <QLabel>
#include <QVBoxLayout>

TidraNewsApp::TidraNewsApp(AppState &state, QWidget *parent) : QWidget(parent), m_state(state) {
    setObjectName("TidraNewsApp");
    auto *layout = new QVBoxLayout(this);
    auto *brand = new QLabel(QStringLiteral("Tidra News"), this);
    brand->setTextFormat(Qt::PlainText);
    brand->setAlignment(Qt::AlignCenter);
    QFont font = brand->font();
    font.setPointSizeF(font.pointSizeF() * 2.5);
    font.setBold(true);
    brand->setFont(font);
    layout->addWidget(brand);
}
