#include "platform/ui/OptionalDateEdit.h"

#include "platform/rtl/Format.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <cmath>

QString DateAsTyped(const QString& pText, int* pCursor) {
    const QStringList parts = pText.split(QLatin1Char('/'));
    QString digits;
    for (int i = 0; i < parts.size(); ++i) {
        QString d;
        for (const QChar c : parts[i])
            if (c.isDigit())
                d += c;
        // "5/" is day 05 and "05/1/" month 01
        if (i + 1 < parts.size() && d.size() == 1 && (digits.size() == 0 || digits.size() == 2))
            d.prepend(QLatin1Char('0'));
        digits += d;
    }
    digits.truncate(8);
    // A slash at the end is kept only where a part is complete: "05/" stays "05/", while "05" gets
    // no slash until a third digit makes it "05/1". So a slash that was just deleted does not come
    // back at once.
    const bool slashAtEnd = pText.endsWith(QLatin1Char('/')) && (digits.size() == 2 || digits.size() == 4);
    QString out = digits.left(2);
    if (digits.size() > 2 || (digits.size() == 2 && slashAtEnd))
        out += QLatin1Char('/') + digits.mid(2, 2);
    if (digits.size() > 4 || (digits.size() == 4 && slashAtEnd))
        out += QLatin1Char('/') + digits.mid(4);
    if (pCursor) {
        if (*pCursor >= pText.size()) {
            *pCursor = out.size();
        } else {
            // after as many digits as stood before the cursor
            int before = 0;
            // Example: "2812" with the cursor at 3 has three digits before it; in "28/12" the
            // third digit ends at position 4, which becomes the new cursor.
            for (int k = 0; k < *pCursor; ++k)
                before += pText[k].isDigit() ? 1 : 0;
            int pos = 0;
            for (int n = 0; pos < out.size() && n < before; ++pos)
                n += out[pos].isDigit() ? 1 : 0;
            *pCursor = pos;
        }
    }
    return out;
}

TOptionalDateEdit::TOptionalDateEdit(QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(QStringLiteral("DD/MM/YYYY"));
    setMaxLength(10);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"([\d/]{0,10})")), this));
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        int cursor = cursorPosition();
        const QString date = DateAsTyped(t, &cursor);
        if (date != t) {
            // setText does not emit textEdited, so this handler is not entered again. It does move
            // the cursor to the end, hence the position is set afterwards.
            setText(date);
            setCursorPosition(cursor);
        }
    });
}

TDateTime TOptionalDateEdit::Date() const {
    const std::string text = DateAsTyped(this->text().trimmed()).toStdString();
    TDateTime d;
    // Ten characters mean that all eight digits are there; a shorter text is not offered to the
    // parser.
    if (text.size() != 10 || !TryStrToDate(text, d))
        return TDateTime(0);
    return TDateTime(std::floor(d.Val));
}

void TOptionalDateEdit::SetDate(TDateTime date) {
    const double day = std::floor(date.Val);
    // A time of day alone, such as 0.75, also has day 0 and empties the edit.
    if (day == 0) {
        clear();
        return;
    }
    setText(QString::fromStdString(FormatDateTime("dd/mm/yyyy", TDateTime(day))));
}

TTypedDateEdit::TTypedDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
}

void TTypedDateEdit::Show() {
    // the digits typed so far are shown, not taken: the picker would make a date of them at each one
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(typed_);
    lineEdit()->setCursorPosition(typed_.size());
}

// The date held shown again as the picker shows it (the empty text for its special value).
void TTypedDateEdit::Redisplay() {
    const QSignalBlocker quiet(this);
    const QDate held = date();
    // Setting the date already held is no change and need not rewrite the text. Going to a
    // neighbouring day first makes the second call a change; at the maximum the neighbour is the
    // day before, to stay in range.
    setDate(held == maximumDate() ? held.addDays(-1) : held.addDays(1));
    setDate(held);
}

bool TTypedDateEdit::Commit() {
    if (!typing_)
        return false;
    // Cleared before setDate, so that code run by its change signal finds no entry pending.
    typing_ = false;
    const QDate d = QDate::fromString(DateAsTyped(typed_), QStringLiteral("dd/MM/yyyy"));
    typed_.clear();
    if (d.isValid() && d >= minimumDate() && d <= maximumDate()) {
        // The same date typed again would leave the typed text standing as it is.
        if (d == date())
            Redisplay();
        setDate(d);
        return true;
    }
    QApplication::beep();
    Redisplay();
    return false;
}

void TTypedDateEdit::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    const bool digit = t.size() == 1 && t[0].isDigit();
    const bool slash = t == QLatin1String("/");
    if (!isReadOnly() && (digit || slash || (typing_ && event->key() == Qt::Key_Backspace))) {
        if (!typing_) {
            typing_ = true;
            typed_.clear();
        }
        // Backspace takes one character, digit or slash, off the end of the buffer.
        if (event->key() == Qt::Key_Backspace)
            typed_.chop(1);
        else
            typed_ = DateAsTyped(typed_ + t);
        Show();
        if (DateAsTyped(typed_).size() == 10)
            Commit();
        event->accept();
        return;
    }
    if (typing_ && event->key() == Qt::Key_Escape) {
        typing_ = false;
        typed_.clear();
        Redisplay();
        event->accept();
        return;
    }
    // The entry is settled first, so that the picker handles Enter with the new date in place.
    if (typing_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        Commit();
    QDateEdit::keyPressEvent(event);
}

void TTypedDateEdit::focusInEvent(QFocusEvent* event) {
    typing_ = false;
    typed_.clear();
    QDateEdit::focusInEvent(event);
}

void TTypedDateEdit::focusOutEvent(QFocusEvent* event) {
    Commit();
    QDateEdit::focusOutEvent(event);
}

void TTypedDateEdit::mousePressEvent(QMouseEvent* event) {
    // a click starts the typing of a new date anew
    typing_ = false;
    typed_.clear();
    QDateEdit::mousePressEvent(event);
}
