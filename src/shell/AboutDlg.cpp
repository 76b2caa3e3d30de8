/*
 * Builds the About dialog in one vertical layout: the 64-pixel application icon from the
 * resources, a bold title, a line of text in the current language, the help link if the page
 * exists, and OK. Each widget is parented to the dialog, so Qt deletes it along with the dialog.
 */
#include "AboutDlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QUrl>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "DialogText.h"

namespace tamsire {

CAboutDlg::CAboutDlg(const QString& helpPage, QWidget* parent) : QDialog(parent) {
    setObjectName("aboutDialog");
    setWindowTitle(UiText(ids::kAboutTitle));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(QIcon(QStringLiteral(":/icons/app.svg")).pixmap(64, 64));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* title = new QLabel(QStringLiteral("<b>Brevano Tamsire Zediduz Orod Odoridod 1.0</b>"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* line = new QLabel(UiText(ids::kAboutLine), this);
    line->setObjectName("aboutLine");
    layout->addWidget(line);
    // Support is the help page installed with the program.
    if (QFileInfo::exists(helpPage)) {
        // The path goes into the href fully encoded, so spaces and other special characters in it
        // cannot break the tag. The link text is HTML-escaped because the label renders rich text.
        auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                    .arg(QUrl::fromLocalFile(helpPage).toString(QUrl::FullyEncoded),
                                         UiText(ids::kSupportLink).toHtmlEscaped()),
                                this);
        link->setObjectName("supportLink");
        // With this set, a click passes the file URL to the desktop's opener instead of only
        // emitting linkActivated.
        link->setOpenExternalLinks(true);
        link->setAlignment(Qt::AlignCenter);
        layout->addWidget(link);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // Only accepted is connected, because the box holds just OK.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace tamsire
