#pragma once

#include <set>
#include <string>

class TDbGrid;

enum TGridExportType { etHTML, etSYLK, etText };
enum TGridExportOption {
    eoHeader,
    eoFooter,
    eoDynamicColors,
    eoTitle,
    eoAlternateColors,
    eoQuoteFields,
    eoBestFit,
    eoRecordNumbers,
    eoEmbedLinks,
};

struct TGridExportOptions {
    TGridExportType ExportType = etHTML;
    std::string FileName;
    std::string Title;
    std::string Delimiter; // between the columns of a text export
    std::set<TGridExportOption> Options;
};

// Writes every row of the grid's dataset, its columns in the grid's order, as a Windows-1252 file.
// A file that cannot be written raises EInOutError.
void ExportGrid(TDbGrid& grid, const TGridExportOptions& options);
