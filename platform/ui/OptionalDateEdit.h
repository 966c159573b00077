#pragma once

#include "platform/rtl/TDateTime.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QString>

// A date as the user types it, with or without the slashes: "28122026", "28/12/2026" and "5/1/2027" give
// "28/12/2026" and "05/01/2027"; a part ended by a slash gets its leading zero; digits past eight are dropped.
// pCursor (digits and slashes before the cursor) is moved to the same digit of the result.
QString DateAsTyped(const QString& pText, int* pCursor = nullptr);

// A date edit that may stay empty: shows "DD/MM/YYYY" until a date is typed; the zero date means none.
class TOptionalDateEdit : public QLineEdit {
public:
    explicit TOptionalDateEdit(QWidget* parent = nullptr);

    // The typed date without time of day; 0 when empty or not a whole valid date.
    TDateTime Date() const;
    // 0 (or any day that formats as "30/12/1899") empties the edit.
    void SetDate(TDateTime date);
    bool HasDate() const { return Date().Val != 0; }
};

// A date picker that takes the date typed as a whole, wherever the cursor stood: the first digit after the
// field gets the keyboard starts a new date, which is kept once its eight digits are in, or when the field is
// left with a complete date; an impossible date leaves the one shown.
class TTypedDateEdit : public QDateEdit {
public:
    explicit TTypedDateEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Show();
    void Redisplay();
    bool Commit();
    QString typed_;
    bool typing_ = false;
};
