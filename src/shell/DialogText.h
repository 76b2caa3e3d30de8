#pragma once
// Small helpers the window's dialogs share: texts by string id in the
// language in force, the standard buttons in that language, and F1.

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <cstdint>

#include "QtText.h"
#include "scan/StringIds.h"
#include "scan/Strings.h"

namespace tamsire {

inline QString UiText(uint32_t id) { return Q(LoadString(id)); }

// Qt names OK and Cancel in its own language; the program names them in
// the user's.
inline void LabelStandardButtons(QDialogButtonBox* box) {
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(UiText(ids::kOk));
    if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) cancel->setText(UiText(ids::kCancel));
}

// F1 anywhere in the dialog calls `slot` on `receiver` (the dialog's
// helpRequested signal, which the window connects to its help).
template <typename Receiver, typename Slot>
void OnHelpKey(QDialog* dialog, Receiver* receiver, Slot slot) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, receiver, slot);
}

}  // namespace tamsire
