#pragma once
// The About box: picture, product line, a link to the help page, OK.

#include <QDialog>

namespace tamsire {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // `helpPage`: the help page of the current language (the support
    // section); no link when it is missing.
    explicit CAboutDlg(const QString& helpPage, QWidget* parent = nullptr);
};

}  // namespace tamsire
