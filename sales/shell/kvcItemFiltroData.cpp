/*
 * One filter line made of a check box and a date-time picker, where the picker's minimum stands
 * for "no date". User clicks, SetChecked and picker changes all meet in Mudou, which aligns the
 * picker's enabled state with the box and then notifies OnChange. Readers go through TemData, so
 * the minimum never leaves the class as a real date.
 */
#include "sales/shell/kvcItemFiltroData.h"

#include "platform/rtl/Format.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <cmath>

namespace {

// The picker's value as a TDateTime (days since 30/12/1899).
TDateTime DeQt(const QDateTime& pValor) {
    const QDate d = pValor.date();
    const QTime t = pValor.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0);
}

} // namespace

TkvItemFiltroData::TkvItemFiltroData(QWidget* pParent) : QFrame(pParent) {
    setFrameShape(QFrame::NoFrame);
    resize(180, 23);
    cbFiltro = new QCheckBox(this);
    cbFiltro->setObjectName("cbFiltro");
    cbFiltro->setGeometry(4, 4, 15, 15);
    dtFiltro = new QDateTimeEdit(this);
    dtFiltro->setObjectName("dtFiltro");
    dtFiltro->setGeometry(23, 2, 155, 18);
    dtFiltro->setFrame(false);
    dtFiltro->setCalendarPopup(true);
    dtFiltro->setDisplayFormat("dd/MM/yyyy HH:mm:ss");
    dtFiltro->setMinimumDateTime(QDateTime(QDate(1950, 1, 1), QTime(0, 0)));
    // the minimum shows as nothing: no date chosen
    dtFiltro->setSpecialValueText(" ");
    // Starts the line without a date; done before the signals are connected, so it does not run
    // Mudou.
    dtFiltro->setDateTime(dtFiltro->minimumDateTime());
    dtFiltro->setEnabled(false);
    setTabOrder(dtFiltro, cbFiltro);
    // clicked comes from the user only, not from setChecked, which is why SetChecked calls Mudou
    // itself.
    connect(cbFiltro, &QCheckBox::clicked, this, [this] { Mudou(true); });
    connect(dtFiltro, &QDateTimeEdit::dateTimeChanged, this, [this] { Mudou(false); });
}

bool TkvItemFiltroData::Checked() const {
    return cbFiltro->isChecked();
}

void TkvItemFiltroData::SetChecked(bool pMarcado) {
    cbFiltro->setChecked(pMarcado);
    Mudou(false);
}

// Milliseconds are dropped. OnChange follows through dateTimeChanged, so only when the value
// differs from the present one.
void TkvItemFiltroData::DefineData(TDateTime pData) {
    int ano, mes, dia, hora, minuto, segundo, ms;
    DecodeDateTime(pData, ano, mes, dia, hora, minuto, segundo, ms);
    dtFiltro->setDateTime(QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo)));
}

void TkvItemFiltroData::LimpaData() {
    dtFiltro->setDateTime(dtFiltro->minimumDateTime());
}

bool TkvItemFiltroData::TemData() const {
    return dtFiltro->dateTime() != dtFiltro->minimumDateTime();
}

TDateTime TkvItemFiltroData::Data() const {
    // For 15/03/2024 18:00 this gives 45366 and Hora gives 0.75.
    return TemData() ? DateOf(DeQt(dtFiltro->dateTime())) : TDateTime(0);
}

TDateTime TkvItemFiltroData::Hora() const {
    return TemData() ? TimeOf(DeQt(dtFiltro->dateTime())) : TDateTime(0);
}

std::string TkvItemFiltroData::TextoData() const {
    return FormatDateTime(DisplayFormat, Data());
}

void TkvItemFiltroData::Mudou(bool pClique) {
    dtFiltro->setEnabled(cbFiltro->isChecked());
    // Moves the cursor to the picker only after a user's click; a change made by code leaves the
    // focus alone.
    if (pClique && dtFiltro->isEnabled())
        dtFiltro->setFocus();
    // Runs last, so the listener sees the final state; without a listener nothing is called.
    if (OnChange)
        OnChange(this);
}
