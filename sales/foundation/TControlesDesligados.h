#pragma once

#include "platform/data/TDataSet.h"

// Controls switched off for the life of the object, and on again whatever happens.
class TControlesDesligados {
public:
    explicit TControlesDesligados(TDataSet& ds) : ds_(ds) { ds_.DisableControls(); }
    ~TControlesDesligados() { ds_.EnableControls(); }
    TControlesDesligados(const TControlesDesligados&) = delete;
    TControlesDesligados& operator=(const TControlesDesligados&) = delete;

private:
    TDataSet& ds_;
};
