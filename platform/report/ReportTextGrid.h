#pragma once

#include "platform/report/ReportTemplate.h"

// A graphic template placed on the character grid of the text devices. A cell is 2.54 mm wide (10 characters
// an inch) and 25.4/6 mm high (6 lines an inch); x, widths and the left and right margins become the nearest
// whole columns, heights and the top and bottom margins the nearest whole lines. Within a band, tops less than
// 1 mm apart share a line; every further top takes the line it rounds to, or the line after the previous top's
// when that one is lower, so that no two rows of the design ever print on one line. A band is at least one line
// taller than its last row. A page of height 0 stays continuous.
TReportTemplate TextGridTemplate(const TReportTemplate& graphic);
