#pragma once

#include "platform/data/TDataSet.h"

// The current row of a dataset, current again when the object goes, while the dataset still has it.
class TLinhaLembrada {
public:
    explicit TLinhaLembrada(TDataSet& ds) : ds_(ds), linha_(ds.Active() ? ds.RecNo() : 0) {}
    ~TLinhaLembrada() {
        if (linha_ > 0 && ds_.Active() && linha_ <= ds_.RecordCount())
            ds_.SetRecNo(linha_);
    }
    TLinhaLembrada(const TLinhaLembrada&) = delete;
    TLinhaLembrada& operator=(const TLinhaLembrada&) = delete;

private:
    TDataSet& ds_;
    int linha_;
};
