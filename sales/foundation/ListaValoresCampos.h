#pragma once

#include "platform/rtl/TStringList.h"

#include <memory>

class TDataSet;

// One line per field of the current record: name;value;T|F (read-only);
std::unique_ptr<TStringList> ListaValoresCampos(TDataSet& pDataSet);
