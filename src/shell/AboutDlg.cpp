#include "AboutDlg.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace tamsire {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Brevano Tamsire"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(QIcon(QStringLiteral(":/icons/app.svg")).pixmap(64, 64));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* title = new QLabel(QStringLiteral("<b>Brevano Tamsire Zediduz Orod Odoridod 1.0</b>"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(new QLabel(
        QStringLiteral("Data Ridozivo Software for Windows (FAT12, FAT16, FAT32, NTFS, NTFS5 File System)"), this));
    const QString url = QString::fromLatin1(kSupportUrl);
    for (const char* text : {"Support section", "Knowledge based articles", "Submit a ticket"}) {
        auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, QString::fromLatin1(text)), this);
        link->setOpenExternalLinks(true);
        link->setAlignment(Qt::AlignCenter);
        layout->addWidget(link);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace tamsire
