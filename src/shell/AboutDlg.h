#pragma once
// The About box: picture, product line, contact links, OK.

#include <QDialog>

namespace tamsire {

inline constexpr const char* kSupportUrl = "https://brevano.example/support";

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace tamsire
