#include "platform/testsupport/ExportTable.h"

#include "platform/testsupport/ExportTable_gen.inc"
