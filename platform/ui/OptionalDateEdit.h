#pragma once

#include "platform/rtl/TDateTime.h"

#include <QLineEdit>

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
