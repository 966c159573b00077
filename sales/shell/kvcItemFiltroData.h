#pragma once

#include "platform/rtl/TDateTime.h"

#include <QFrame>

#include <functional>
#include <string>

class QCheckBox;
class QDateTimeEdit;

// One line of a date range: a check box that puts the line into the filter and a date picker, enabled
// while the box is ticked. The picker may show no value (its minimum stands for "none").
class TkvItemFiltroData : public QFrame {
public:
    explicit TkvItemFiltroData(QWidget* pParent = nullptr);

    QCheckBox* cbFiltro;
    QDateTimeEdit* dtFiltro;

    bool Checked() const;
    void SetChecked(bool pMarcado);
    std::string Expressao;
    std::string DisplayFormat = "DD/MM/YYYY HH:NN:SS";
    bool AceitaNulo = true;

    // The picker's value: a date and time, or none.
    void DefineData(TDateTime pData);
    void LimpaData();
    bool TemData() const;
    // Date part and time part; day zero and zero time without a value.
    TDateTime Data() const;
    TDateTime Hora() const;
    // The date and time in DisplayFormat.
    std::string TextoData() const;

    // Runs after a tick or a change of the picker.
    std::function<void(TkvItemFiltroData*)> OnChange;

private:
    void Mudou(bool pClique);
};
