#pragma once

#include <QTreeWidget>

#include <string>

class QTreeWidgetItem;
class TStringList;
class TkvItemFiltroData;

// A list of named date ranges, each with a from-line and a to-line, a one-line summary per range, and the
// SQL conditions the ranges make for a screen's query.
class TkvFiltroData : public QTreeWidget {
public:
    explicit TkvFiltroData(QWidget* pParent = nullptr);

    // A range compared on pExpressao; its lines captioned pDe and pAte.
    QTreeWidgetItem* AdicionaFaixa(const std::string& pNome, const std::string& pExpressao,
                                   const std::string& pDe = "Desde", const std::string& pAte = "Até");
    TkvItemFiltroData* LinhaDe(int pFaixa) const;
    TkvItemFiltroData* LinhaAte(int pFaixa) const;
    std::string Resumo(int pFaixa) const;

    // Appends one condition per range that makes one; the list is not cleared.
    void MontaFiltroSQL(TStringList& pLista) const;

private:
    void AtualizaResumo(TkvItemFiltroData* pLinha);
    TkvItemFiltroData* Linha(int pFaixa, int pSubItem) const;
};
