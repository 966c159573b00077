/*
 * Binds a one-line and a multi-line text editor to a dataset field, and separately turns an input
 * mask into Qt's syntax. Dataset events arrive through the link made in SetDataField and end in
 * Refresh, while typed text goes back through UpdateRecord. The editor's modified flag tells typed
 * text from shown text, and refreshing_ keeps the two directions from running inside one another.
 */
#include "platform/ui/TDbEdit.h"

#include "platform/data/TDataSet.h"
#include "platform/ui/FieldWrite.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QTextDocument>

namespace {

// Puts an edited text into the field; false when the field refuses it (the user is told).
bool WriteField(TDataSet* ds, TField* f, const std::string& text) {
    // Nothing to write counts as success, so the caller clears its modified flag; false can come
    // only from WriteFieldText.
    if (!ds || !f || !ds->Active() || f->ReadOnly() || f->EditText() == text)
        return true;
    return WriteFieldText(*ds, *f, text);
}

// A change of another field leaves a data field's text as it is; a calculated or look-up field may follow from it.
bool ShowsChange(TDataEvent e, const TField* changed, const TField* own) {
    // A null changed field stands for a change of unknown extent and passes. When field A changes,
    // an edit on plain data field B is left alone, but one on a calculated B is refreshed.
    return e != deFieldChange || !changed || !own || changed == own || own->FieldKind() != fkData;
}

} // namespace

TDbEdit::TDbEdit(QWidget* parent) : QLineEdit(parent) {
    QObject::connect(this, &QLineEdit::editingFinished, this, [this] { UpdateRecord(); });
}

TDbEdit::~TDbEdit() = default;

void TDbEdit::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
    // The old link goes before dataSet_ changes, and the cached field is dropped because another
    // dataset or name could meet the same version number.
    link_.Reset();
    fieldFound_ = false;
    dataSet_ = dataSet;
    fieldName_ = fieldName;
    if (dataSet_)
        link_ = TDataLink(*dataSet_, [this](TDataEvent e, TField* changed) {
            // another edit writing its text must not wipe what was typed here
            if ((e == deFieldChange || e == deRecordChange) && isModified())
                return;
            if (ShowsChange(e, changed, Field()))
                Refresh();
        });
    Refresh();
}

TField* TDbEdit::Field() const {
    if (!dataSet_)
        return nullptr;
    // A failed look-up is cached too: a null field_ stays until FieldsVersion changes.
    if (!fieldFound_ || fieldsVersion_ != dataSet_->FieldsVersion()) {
        field_ = dataSet_->FindField(fieldName_);
        fieldsVersion_ = dataSet_->FieldsVersion();
        fieldFound_ = true;
    }
    return field_;
}

void TDbEdit::SetEditReadOnly(bool v) {
    readOnly_ = v;
    Refresh();
}

void TDbEdit::Refresh() {
    if (refreshing_)
        return;
    refreshing_ = true;
    TField* f = Field();
    bool active = f && dataSet_->Active() && !dataSet_->IsEmpty();
    const QString shown = active ? QString::fromStdString(hasFocus() ? f->EditText() : f->DisplayText()) : QString();
    // setText moves the cursor and clears the undo history, so an equal text is left alone.
    if (shown != text())
        setText(shown);
    // Needed when setText was skipped, since typed text can equal the field's text.
    setModified(false);
    setReadOnly(readOnly_ || !f || f->ReadOnly());
    refreshing_ = false;
}

void TDbEdit::focusInEvent(QFocusEvent* e) {
    Refresh(); // the edit form of the value while typing
    QLineEdit::focusInEvent(e);
}

void TDbEdit::UpdateRecord() {
    if (refreshing_ || isReadOnly() || !isModified())
        return;
    // Writing makes the dataset report changes back through the link; with the flag set, Refresh
    // returns at once and the typed text stays in place.
    refreshing_ = true;
    // After a refusal the modified flag stays, so the text remains and the next call tries it
    // again.
    if (WriteField(dataSet_, Field(), text().toStdString()))
        setModified(false);
    refreshing_ = false;
}

TDbMemo::TDbMemo(QWidget* parent) : QPlainTextEdit(parent) {}

TDbMemo::~TDbMemo() = default;

void TDbMemo::SetDataField(TDataSet* dataSet, const std::string& fieldName) {
    link_.Reset();
    fieldFound_ = false;
    dataSet_ = dataSet;
    fieldName_ = fieldName;
    if (dataSet_)
        link_ = TDataLink(*dataSet_, [this](TDataEvent e, TField* changed) {
            if ((e == deFieldChange || e == deRecordChange) && document()->isModified())
                return;
            if (ShowsChange(e, changed, Field()))
                Refresh();
        });
    Refresh();
}

TField* TDbMemo::Field() const {
    if (!dataSet_)
        return nullptr;
    if (!fieldFound_ || fieldsVersion_ != dataSet_->FieldsVersion()) {
        field_ = dataSet_->FindField(fieldName_);
        fieldsVersion_ = dataSet_->FieldsVersion();
        fieldFound_ = true;
    }
    return field_;
}

void TDbMemo::SetEditReadOnly(bool v) {
    readOnly_ = v;
    Refresh();
}

void TDbMemo::Refresh() {
    if (refreshing_)
        return;
    refreshing_ = true;
    TField* f = Field();
    bool active = f && dataSet_->Active() && !dataSet_->IsEmpty();
    // The text is set without comparing and in the same form with or without focus, which TDbEdit
    // does differently.
    setPlainText(active ? QString::fromStdString(f->AsString()) : QString());
    document()->setModified(false);
    setReadOnly(readOnly_ || !f || f->ReadOnly());
    refreshing_ = false;
}

void TDbMemo::UpdateRecord() {
    if (refreshing_ || isReadOnly() || !document()->isModified())
        return;
    refreshing_ = true;
    if (WriteField(dataSet_, Field(), toPlainText().toStdString()))
        document()->setModified(false);
    refreshing_ = false;
}

void TDbMemo::focusOutEvent(QFocusEvent* e) {
    // Plain text edits have no editingFinished signal, so leaving the memo is what triggers the
    // write.
    UpdateRecord();
    QPlainTextEdit::focusOutEvent(e);
}

void TMaskEdit::SetEditMask(std::string mask) {
    editMask_ = std::move(mask);
    literal_.clear();
    // Defaults come back first, so a mask with fewer parts does not inherit settings from the
    // previous one.
    keepLiterals_ = true;
    blank_ = U'_';
    if (editMask_.empty()) {
        setInputMask(QString());
        return;
    }
    const QString texto = QString::fromStdString(editMask_);
    const QStringList partes = texto.split(QLatin1Char(';'));
    const QString corpo = partes.value(0);
    if (partes.size() > 1)
        keepLiterals_ = partes[1].trimmed() != QLatin1String("0");
    if (partes.size() > 2 && !partes[2].isEmpty())
        blank_ = partes[2].at(0).unicode();
    // the form's mask characters in Qt's input-mask syntax; every other character is a literal
    static const QString kEspeciais = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
    // literal_ gets one entry per shown position; case marks and backslashes add none. "99/00"
    // becomes "00/99" with the third entry true, because Qt's 9 is the required digit and its 0
    // the optional one.
    QString qt;
    for (int i = 0; i < corpo.size(); ++i) {
        const QChar c = corpo.at(i);
        auto campo = [&](char pQt) {
            qt += QLatin1Char(pQt);
            literal_.push_back(false);
        };
        switch (c.unicode()) {
        case '!':
        case '>':
            qt += QLatin1Char('>');
            break;
        case '<':
            qt += QLatin1Char('<');
            break;
        case 'c':
            campo('x');
            break;
        case 'C':
            campo('X');
            break;
        case '9':
            campo('0');
            break;
        case '0':
            campo('9');
            break;
        case 'L':
            campo('A');
            break;
        case 'l':
            campo('a');
            break;
        case 'A':
            campo('N');
            break;
        case 'a':
            campo('n');
            break;
        default: {
            QChar literal = c;
            if (c == QLatin1Char('\\') && i + 1 < corpo.size())
                literal = corpo.at(++i);
            // A literal that Qt would read as a mask character is escaped: "N" becomes "\N".
            if (kEspeciais.contains(literal))
                qt += QLatin1Char('\\');
            qt += literal;
            literal_.push_back(true);
        }
        }
    }
    setInputMask(qt + QLatin1Char(';') + QChar(static_cast<char16_t>(blank_)));
}

std::string TMaskEdit::Value() const {
    if (literal_.empty())
        return text().toStdString();
    // displayText keeps one character per mask position, whereas text() drops blanks and would
    // shift the positions against literal_. With "_" as blank, "12/3_" gives "123 " without
    // literals and "12/3 " with them.
    const QString mostrado = displayText();
    const QChar branco(static_cast<char16_t>(blank_));
    QString valor;
    for (int i = 0; i < mostrado.size() && i < static_cast<int>(literal_.size()); ++i) {
        if (keepLiterals_ || !literal_[static_cast<size_t>(i)])
            valor += mostrado.at(i) == branco ? QLatin1Char(' ') : mostrado.at(i);
    }
    return valor.toStdString();
}

void TMaskEdit::SetPasswordMode(bool on) {
    setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    // the asterisk whatever the style's own character
    setStyleSheet(on ? QStringLiteral("lineedit-password-character: 42;") : QString());
}
