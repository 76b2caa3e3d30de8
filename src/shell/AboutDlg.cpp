#include "AboutDlg.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "DialogText.h"

namespace tamsire {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(UiText(ids::kAboutTitle));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(QIcon(QStringLiteral(":/icons/app.svg")).pixmap(64, 64));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* title = new QLabel(QStringLiteral("<b>Brevano Tamsire Zediduz Orod Odoridod 1.0</b>"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(new QLabel(UiText(ids::kAboutLine), this));
    const QString url = QString::fromLatin1(kSupportUrl);
    for (uint32_t text : {ids::kSupportLink, ids::kKnowledgeLink, ids::kTicketLink}) {
        auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, UiText(text).toHtmlEscaped()), this);
        link->setOpenExternalLinks(true);
        link->setAlignment(Qt::AlignCenter);
        layout->addWidget(link);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace tamsire
