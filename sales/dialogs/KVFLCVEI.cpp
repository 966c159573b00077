#include "sales/dialogs/KVFLCVEI.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/ui/ListaEscolha.h"

#include <QLineEdit>

void TfrmLocalizaVeiculo::LocalizaVeiculo(const std::string& FilTransp, const std::string& CodTransp,
                                          std::string& Placa, const std::string& PlacaInicial) {
    const bool transportadora = !Trim(FilTransp).empty() && !Trim(CodTransp).empty();
    TDbDataSet q;
    q.SetConnection(&dmGeral().Db);
    std::string sql = R"(SELECT VEI.PLACAS, VEI.DESVEI, VEI.FILCLI, VEI.CODCLI, CLI.NOMCLI
  FROM KV_VEI VEI LEFT JOIN KV_CLI CLI ON CLI.FILCLI = VEI.FILCLI AND CLI.CODCLI = VEI.CODCLI
 WHERE VEI.VEIATI = 'T' AND VEI.PLACAS LIKE :PLACAS)";
    if (transportadora)
        sql += " AND VEI.FILCLI = :FILCLI AND VEI.CODCLI = :CODCLI";
    q.SQL().SetText(sql + " ORDER BY VEI.PLACAS");
    TListaEscolha lista("Pesquisa de Veículos", q,
                        {{"PLACAS", "Placa"}, {"DESVEI", "Veículo"}, {"NOMCLI", "Proprietário"}},
                        [&](const std::string& pFiltro) {
                            q.Close();
                            q.ParamByName("PLACAS").SetAsString(UpperCase(Trim(pFiltro)) + "%");
                            if (transportadora) {
                                q.ParamByName("FILCLI").SetAsString(FilTransp);
                                q.ParamByName("CODCLI").SetAsString(CodTransp);
                            }
                            q.Open();
                        });
    lista.Filtra(PlacaInicial);
    lista.edFiltro->setText(QString::fromStdString(PlacaInicial));
    if (lista.Executa() && q.Active() && !q.IsEmpty())
        Placa = q.FieldByName("PLACAS").AsString();
    else
        Placa.clear();
}
