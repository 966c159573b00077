#include "platform/ui/OptionalDateEdit.h"

#include "platform/rtl/Format.h"

#include <QRegularExpressionValidator>

#include <cmath>

TOptionalDateEdit::TOptionalDateEdit(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("DD/MM/YYYY"));
    setMaxLength(10);
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(\d{0,2}(/\d{0,2}(/\d{0,4})?)?)")), this));
}

TDateTime TOptionalDateEdit::Date() const {
    const std::string text = this->text().trimmed().toStdString();
    TDateTime d;
    if (text.size() != 10 || !TryStrToDate(text, d))
        return TDateTime(0);
    return TDateTime(std::floor(d.Val));
}

void TOptionalDateEdit::SetDate(TDateTime date) {
    const double day = std::floor(date.Val);
    if (day == 0) {
        clear();
        return;
    }
    setText(QString::fromStdString(FormatDateTime("dd/mm/yyyy", TDateTime(day))));
}
