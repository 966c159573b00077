#pragma once

#include <functional>
#include <string>

class QAbstractButton;
class QPoint;
class QWidget;
class TDbGrid;

// Prefix of the default export file names ("Exporta" + "Html.html", "Excel.xls", "TxT.txt").
std::string& PrefixoArquivoExportacao();

// Gives the editor button to every grid of the form with Tag 0 or more that has no corner button yet.
void AdicionaBotaoEditorGrades(QWidget* pForm);
// Click of the editor button: within its first 11 pixels the record view, further right the export menu.
void AbreEditorGrade(QAbstractButton* pSender);
void AbreEditorGrade(QAbstractButton* pSender, const QPoint& pPosicao, const QPoint& pPosicaoTela);

void ExportaGradeHtml(TDbGrid* pGrade);
void ExportaGradeExcel(TDbGrid* pGrade);
void ExportaGradeTexto(TDbGrid* pGrade);

using TEventoLarguraColuna = std::function<void(TDbGrid&, int)>;
using TEventoColunaMovida = std::function<void(TDbGrid&, int, int)>;
// Ties the form's grids to their sections "_" + form + grid + suffix of the program's INI file.
void ConfiguraGradesIni(QWidget* pForm, const std::string& pSufixo, TEventoLarguraColuna pLarguraAlterada,
                        TEventoColunaMovida pColunaMovida);
// Reloads the saved layout (saving the current one first when asked), keeping the fields' visibility,
// read-only state and labels and the columns' read-only flags and titles.
void RestauraLayoutGrade(TDbGrid* pGrade, bool pSalvar);

void IncluiColunaGrade(TDbGrid* pGrade, const std::string& pCampo, const std::string& pLinha, int pPosicao);
void RemoveColunaGrade(TDbGrid* pGrade, const std::string& pCampo);
