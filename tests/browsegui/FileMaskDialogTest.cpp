/*
 * Exercises CFileMaskDialog directly, built with a fixed clock and a callback that collects the
 * messages it would show. Tests click and type into its controls, then read the resulting
 * MaskCriteria and the enabled state of each control. Validation of a field happens as its text
 * changes, except the comparison of the two size bounds, which waits for OK.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "views/CFileMaskDialog.h"

namespace tamsire {
namespace {

// messages is declared before dialog, so the vector the callback appends to already exists when
// the dialog is built.
struct MaskDialog {
    FixedClock clock{{2026, 3, 15}};
    std::vector<QString> messages;
    CFileMaskDialog dialog{clock, [this](const QString& text) { messages.push_back(text); }};
};

// Both deleted and existing entries are included from the start. OK is enabled only while the mask
// text is not empty.
TEST(FileMaskDialog, StartsWithBothKindsAndEverythingElseOff) {
    MaskDialog d;
    const MaskCriteria& c = d.dialog.Criteria();
    EXPECT_TRUE(c.includeDeleted && c.includeExisting);
    EXPECT_FALSE(d.dialog.DeletedBox()->isEnabled());
    EXPECT_FALSE(d.dialog.OkButton()->isEnabled());
    EXPECT_FALSE(d.dialog.SizeFromEdit()->isEnabled());
    EXPECT_FALSE(d.dialog.MonthsEdit()->isEnabled());
    EXPECT_FALSE(d.dialog.DateKindBox()->isEnabled());
    EXPECT_EQ(d.dialog.DateKindBox()->currentText(), QStringLiteral("Files Accessed"));

    d.dialog.MaskEdit()->setText(QStringLiteral("*.doc"));
    EXPECT_TRUE(d.dialog.OkButton()->isEnabled());
    d.dialog.MaskEdit()->clear();
    EXPECT_FALSE(d.dialog.OkButton()->isEnabled());
}

TEST(FileMaskDialog, SizeBoundsAndTheirMessages) {
    MaskDialog d;
    d.dialog.SizeFromBox()->click();
    EXPECT_TRUE(d.dialog.SizeFromEdit()->isEnabled());
    // The value typed is scaled by 1000: 3000000 becomes a sizeFrom of 3000000000.
    d.dialog.SizeFromEdit()->setText(QStringLiteral("3000000"));  // 3 GB stays 3 GB
    EXPECT_EQ(d.dialog.Criteria().sizeFrom, 3000000000u);
    EXPECT_TRUE(d.dialog.OkButton()->isEnabled());

    d.dialog.SizeUptoBox()->click();
    // A zero upper bound is refused at once. It produces one message, switches both size rules
    // off, unticks From, clears its text and disables the Upto edit.
    d.dialog.SizeUptoEdit()->setText(QStringLiteral("0"));
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0],
              QStringLiteral("Invalid file size, enter a valid value (file size cannot be a negative value  or 0)"));
    EXPECT_FALSE(d.dialog.Criteria().sizeFromOn || d.dialog.Criteria().sizeUptoOn);
    EXPECT_FALSE(d.dialog.SizeFromBox()->isChecked());
    EXPECT_FALSE(d.dialog.SizeUptoEdit()->isEnabled());
    EXPECT_TRUE(d.dialog.SizeFromEdit()->text().isEmpty());

    d.dialog.SizeFromBox()->click();
    d.dialog.SizeUptoBox()->click();
    d.dialog.SizeFromEdit()->setText(QStringLiteral("2"));
    // 2 above 1 passes as typed and is only caught when OK is clicked: a second message appears
    // and the dialog is not accepted.
    d.dialog.SizeUptoEdit()->setText(QStringLiteral("1"));
    d.dialog.OkButton()->click();
    ASSERT_EQ(d.messages.size(), 2u);
    EXPECT_EQ(d.messages[1], QStringLiteral("Lower file size limit is greater than higher file size limit"));
    EXPECT_NE(d.dialog.result(), QDialog::Accepted);

    // A lone "-" clears the From field and its rule. That leaves only Upto 1, which OK now
    // accepts.
    d.dialog.SizeFromEdit()->setText(QStringLiteral("-"));
    EXPECT_FALSE(d.dialog.Criteria().sizeFromOn);
    EXPECT_TRUE(d.dialog.SizeFromEdit()->text().isEmpty());
    d.dialog.OkButton()->click();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
}

TEST(FileMaskDialog, DateControls) {
    MaskDialog d;
    d.dialog.DateBox()->click();
    EXPECT_TRUE(d.dialog.MonthsRadio()->isChecked());
    EXPECT_TRUE(d.dialog.MonthsEdit()->isEnabled());
    EXPECT_FALSE(d.dialog.DaysEdit()->isEnabled());
    // Index 2 of the kind box selects DateKind::Created.
    d.dialog.DateKindBox()->setCurrentIndex(2);
    EXPECT_EQ(d.dialog.Criteria().dateKind, DateKind::Created);

    // Months stop at 0. Two clicks up give 2 and switch the months rule on.
    d.dialog.MonthsDown()->click();  // stops at 0
    EXPECT_EQ(d.dialog.MonthsEdit()->text(), QStringLiteral("0"));
    d.dialog.MonthsUp()->click();
    d.dialog.MonthsUp()->click();
    EXPECT_EQ(d.dialog.Criteria().months, 2u);
    EXPECT_TRUE(d.dialog.Criteria().monthsOn);

    // Days replace months.
    d.dialog.DaysRadio()->click();
    EXPECT_FALSE(d.dialog.MonthsRadio()->isChecked());
    EXPECT_FALSE(d.dialog.MonthsEdit()->isEnabled());
    d.dialog.DaysDown()->click();  // below 1 goes round to 364
    EXPECT_EQ(d.dialog.DaysEdit()->text(), QStringLiteral("364"));
    d.dialog.DaysUp()->click();  // past 364 goes round to 1
    EXPECT_EQ(d.dialog.Criteria().days, 1u);
    EXPECT_FALSE(d.dialog.Criteria().monthsOn);
    EXPECT_TRUE(d.dialog.MonthsEdit()->text().isEmpty());
    EXPECT_TRUE(d.dialog.OkButton()->isEnabled());

    // Between takes the pickers and ends the other rules.
    d.dialog.BetweenRadio()->click();
    EXPECT_TRUE(d.dialog.FirstDate()->isEnabled());
    EXPECT_TRUE(d.dialog.Criteria().betweenOn);
    d.dialog.FirstDate()->setDate(QDate(2025, 12, 1));
    EXPECT_EQ(d.dialog.Criteria().firstDate, (CalendarDate{2025, 12, 1}));
    EXPECT_FALSE(d.dialog.Criteria().daysOn);
    EXPECT_TRUE(d.dialog.DaysEdit()->text().isEmpty());
    EXPECT_TRUE(d.dialog.OkButton()->isEnabled());

    // Unticking Date disables the controls but keeps the rule.
    d.dialog.DateBox()->click();
    EXPECT_FALSE(d.dialog.FirstDate()->isEnabled());
    EXPECT_TRUE(d.dialog.Criteria().betweenOn);
}

}  // namespace
}  // namespace tamsire
