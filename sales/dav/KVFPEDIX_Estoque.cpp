// Stock checks of the DAV screen: the lot check on a change of quantity or lot, the validation of the whole DAV
// before saving (its requests queued through the document's AdicionaErro), the balance panel's query and the lot
// discount of an item.
#include "sales/dav/KVFPEDIX.h"

#include "sales/dav/CamposLinha.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/PercorreLinhas.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/KVUValidacaoEstoque.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using campos_linha::Numero;
using campos_linha::R4;
using campos_linha::Texto;

void Escreve(TDataSet& d, const char* campo, const Variant& valor) {
    EnsureEditing(d);
    EscreveCampo(d, campo, valor);
}

// TIPPRO 1 and 2 are not material.
bool Material(const std::string& pTipPro) {
    const std::string t = Trim(pTipPro);
    return t != "1" && t != "2";
}

// pValor trimmed (unless pAparar is off), right-aligned in pLargura characters filled with pCom.
void Alinha(std::string& pChave, std::string_view pValor, size_t pLargura, char pCom, bool pAparar = true) {
    if (pAparar) {
        while (!pValor.empty() && static_cast<unsigned char>(pValor.front()) <= ' ')
            pValor.remove_prefix(1);
        while (!pValor.empty() && static_cast<unsigned char>(pValor.back()) <= ' ')
            pValor.remove_suffix(1);
    }
    if (pValor.size() < pLargura)
        pChave.append(pLargura - pValor.size(), pCom);
    pChave.append(pValor);
}

// The key of a stock position: cell, reserve branch and location, and for lot positions the lot.
std::string ChavePosicao(const std::string& FILMAT, const std::string& CODMAT, const std::string& CODCOR,
                         const std::string& CODTAM, const std::string& FILRES, int CODMUL,
                         const std::string& FILLOT = {}, const std::string& SEQLOT = {}) {
    std::string chave;
    chave.reserve(SEQLOT.empty() ? 26 : 39);
    Alinha(chave, FILMAT, 3, '0');
    Alinha(chave, CODMAT, 5, '0');
    Alinha(chave, CODCOR, 5, ' ');
    Alinha(chave, CODTAM, 5, ' ');
    Alinha(chave, FILRES, 3, '0');
    char mul[16];
    const int n = std::snprintf(mul, sizeof mul, "%d", CODMUL);
    Alinha(chave, std::string_view(mul, static_cast<size_t>(n)), 5, ' ', false);
    if (!SEQLOT.empty()) {
        Alinha(chave, FILLOT, 3, '0');
        Alinha(chave, SEQLOT, 10, ' ');
    }
    return chave;
}

// A shortage as the requests write it: thousands separated, at most four decimals, no trailing zeros.
std::string Falta(double pFalta) {
    return FormatFloat(",0.####", std::fabs(pFalta));
}

// The filter every kind shares: an open item of a material product that validates stock.
bool ValidaEstoqueItem(const std::string& estado, const std::string& tipEnt, const std::string& tipPro,
                       const std::string& valEst, const TSessao& sessao) {
    return Material(tipPro) && estado != "C" && estado != "E" && valEst == "T" &&
           tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
           tipEnt != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) && sessao.VALIDA_ESTOQUE_PEDIX;
}

bool ValidaEstoqueItem(TDataSet& itens, const TSessao& sessao) {
    return ValidaEstoqueItem(Texto(itens, "FLGEST"), Texto(itens, "TIPENT"), Texto(itens, "TIPPRO"),
                             Texto(itens, "VALEST"), sessao);
}

// An item's own entry: its reference, description and sale unit.
void DadosDoItem(TValidacaoEstoque& e, TDataSet& itens) {
    e.RefPro = Texto(itens, "REFPRO");
    e.Descricao = Texto(itens, "DESCRI");
    e.Unidade = Texto(itens, "UNIVEND");
}

} // namespace

std::string TfrmPedix::NomeFilialReserva(const std::string& pFilRes) const {
    const TStringList& itens = cb_Filres->Items();
    for (int i = 0; i < itens.Count(); ++i) {
        const std::string& linha = itens[i];
        const size_t tab = linha.find('\t');
        if (tab != std::string::npos && Trim(linha.substr(tab + 1)) == Trim(pFilRes))
            return linha.substr(0, tab);
    }
    return pFilRes;
}

void TfrmPedix::VerificaEstoqueLote() {
    EscreveLogPedido("VerificaEstoqueLote", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const TSessao& sessao = Sessao();
    double saldo = 0;
    bool recusada = false;
    // 1.
    if (!Trim(Texto(itens, "NUMLOT")).empty() && Texto(itens, "VALEST") == "T" && !sessao.VLDESTEXT &&
        sessao.VALIDA_ESTOQUE_PEDIX &&
        Texto(itens, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) &&
        Material(Texto(itens, "TIPPRO")) && sessao.SEMESTLOTE != 1 && !Trim(Texto(itens, "FILLOT")).empty() &&
        !Trim(Texto(itens, "SEQLOT")).empty()) {
        const std::string filRes = Texto(itens, "FILRES");
        if (Trim(filRes).empty()) {
            ExibeMensagem("É necessário escolher a filial de reserva para realizar o cálculo do estoque.", "Aviso",
                          TTipoMensagem::Informacao);
        } else {
            const int codMul = itens.FieldByName("CODMUL").AsInteger();
            const std::string filLot = Texto(itens, "FILLOT"), seqLot = Texto(itens, "SEQLOT");
            saldo = ObtemSaldoLote(dmGeral().Db, filRes, filLot, seqLot, codMul);
            const double necessario = QuantidadeOutrosItens(
                Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"), Texto(itens, "CODTAM"), filRes,
                codMul, itens.FieldByName("NUMITE").AsInteger(), Numero(itens, "QTDITE"), filLot, seqLot);
            if (R4(saldo - necessario) < 0) {
                const std::string pergunta =
                    codMul != 0 ? "Não existe estoque suficiente para esta quantidade neste lote em " +
                                      Texto(itens, "DESMUL") + ". Continuar?"
                                : std::string("Não existe estoque suficiente para esta quantidade neste lote. "
                                              "Continuar?");
                recusada = ExibeMensagem(pergunta, "Confirmação", TTipoMensagem::SimNao) != idYes;
            }
        }
    }
    if (!recusada) {
        // 2.
        Escreve(itens, "LOT_QTDEST", Variant(saldo));
    } else {
        // 3.
        Escreve(itens, "QTDITE", itens.FieldByName("AUX_QTDITE").Value());
        for (const char* c : {"NUMLOT", "FLGPON", "FILLOT", "SEQLOT", "LOT_QTDEST", "LOT_FILFOR", "LOT_CODFOR",
                              "LOT_NOMFOR", "LOT_ULTNOM", "LOT_PERABA"})
            Escreve(itens, c, Variant::Null());
    }
    EscreveLogPedido("VerificaEstoqueLote", "2");
}

void TfrmPedix::ValidaEstoqueItens(const TStringList& Autorizacoes, int Tipos, TValidacaoEstoqueRetorno& Resultado) {
    EscreveLogPedido("ValidaEstoqueItens", "1");
    Resultado = {};
    TControlesDesligados congelado(dmPedix().qr_Item);
    const std::pair<int, void (TfrmPedix::*)(TValidacaoEstoqueList&)> tipos[] = {
        {veItens, &TfrmPedix::ListaEstoqueItens},
        {veLotes, &TfrmPedix::ListaEstoqueLotes},
        {veComponentes, &TfrmPedix::ListaEstoqueComponentes}};
    for (auto [tipo, lista] : tipos)
        if (Tipos & tipo) {
            TValidacaoEstoqueList posicoes;
            (this->*lista)(posicoes);
            RelataFaltaEstoque(posicoes, tipo, Autorizacoes, Resultado);
        }
    EscreveLogPedido("ValidaEstoqueItens", "2");
}

// The common part of a new stock entry: the cell, the current item's reserve branch and location.
std::unique_ptr<TValidacaoEstoque> TfrmPedix::NovaEntradaEstoque(const std::string& pChave, const std::string& pFilMat,
                                                                 const std::string& pCodMat, const std::string& pCodCor,
                                                                 const std::string& pCodTam) {
    TDataSet& itens = dmPedix().qr_Item;
    auto e = std::make_unique<TValidacaoEstoque>(pChave);
    e->FilMat = pFilMat;
    e->CodMat = pCodMat;
    e->CodCor = pCodCor;
    e->CodTam = pCodTam;
    e->FilRes = Texto(itens, "FILRES");
    e->NomFil = NomeFilialReserva(e->FilRes);
    if (itens.FieldByName("CODMUL").AsInteger() != 0)
        e->DesMul = Texto(itens, "DESMUL");
    return e;
}

// 1. Items: one position per cell, reserve branch and location; a kit counts its own balance.
void TfrmPedix::ListaEstoqueItens(TValidacaoEstoqueList& lista) {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const TSessao& sessao = Sessao();
    TDbQuery& saldoKit = dm.SaldoKit(dmGeral().Db);
    TDataSet& cabecalho = dm.qr_Pedido;
    const std::string tipPed = Texto(cabecalho, "TIPPED"), numPed = Texto(cabecalho, "NUMPED");
    const std::string filPed = Texto(cabecalho, "CODFIL");
    if (!itens.Active())
        return;
    // read for every item: the fields are found once
    TField &flgEst = itens.FieldByName("FLGEST"), &tipEnt = itens.FieldByName("TIPENT"),
           &tipPro = itens.FieldByName("TIPPRO"), &valEst = itens.FieldByName("VALEST"),
           &filMatF = itens.FieldByName("FILMAT"), &codMatF = itens.FieldByName("CODMAT"),
           &codCorF = itens.FieldByName("CODCOR"), &codTamF = itens.FieldByName("CODTAM"),
           &filResF = itens.FieldByName("FILRES"), &codMulF = itens.FieldByName("CODMUL"),
           &qtdIte = itens.FieldByName("QTDITE");
    PercorreLinhas(itens, [&](int) {
        if (!ValidaEstoqueItem(flgEst.AsString(), tipEnt.AsString(), tipPro.AsString(), valEst.AsString(), sessao))
            return;
        const std::string filMat = filMatF.AsString(), codMat = codMatF.AsString();
        const std::string codCor = codCorF.AsString(), codTam = codTamF.AsString();
        const std::string filRes = filResF.AsString();
        const int codMul = codMulF.AsInteger();
        const std::string chave = ChavePosicao(filMat, codMat, codCor, codTam, filRes, codMul);
        TValidacaoEstoque* e = lista.Localiza(chave);
        if (!e) {
            if (AbreComponentesItem(filMat, codMat, true, Texto(itens, "SEQTIN"), Texto(itens, "FILTIN"), codTam,
                                    codCor))
                return;
            auto nova = NovaEntradaEstoque(chave, filMat, codMat, codCor, codTam);
            DadosDoItem(*nova, itens);
            nova->Saldo = ObtemSaldoKit(saldoKit, filMat, codMat, false, sessao.VLDESTEXT, tipPed, numPed, filPed,
                                        Texto(itens, "NUMFOR"), filRes, codTam, codMul, codCor);
            e = nova.get();
            lista.Adiciona(std::move(nova), chave);
        }
        e->Quantidade += qtdIte.AsFloat();
    });
}

// 2. Lots: one position per lot of a cell.
void TfrmPedix::ListaEstoqueLotes(TValidacaoEstoqueList& lista) {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const TSessao& sessao = Sessao();
    TDbConnection& db = dmGeral().Db;
    PercorreLinhas(itens, [&](int) {
        if (!ValidaEstoqueItem(itens, sessao) || sessao.VLDESTEXT || Trim(Texto(itens, "NUMLOT")).empty() ||
            Trim(Texto(itens, "FILLOT")).empty() || Trim(Texto(itens, "SEQLOT")).empty())
            return;
        const std::string filMat = Texto(itens, "FILMAT"), codMat = Texto(itens, "CODMAT");
        const std::string codCor = Texto(itens, "CODCOR"), codTam = Texto(itens, "CODTAM");
        const std::string filRes = Texto(itens, "FILRES");
        const std::string filLot = Texto(itens, "FILLOT"), seqLot = Texto(itens, "SEQLOT");
        const int codMul = itens.FieldByName("CODMUL").AsInteger();
        const std::string chave = ChavePosicao(filMat, codMat, codCor, codTam, filRes, codMul, filLot, seqLot);
        TValidacaoEstoque* e = lista.Localiza(chave);
        if (!e) {
            auto nova = NovaEntradaEstoque(chave, filMat, codMat, codCor, codTam);
            DadosDoItem(*nova, itens);
            nova->FilLot = filLot;
            nova->SeqLot = seqLot;
            nova->NumLot = Texto(itens, "NUMLOT");
            nova->Saldo = ObtemSaldoLote(db, filRes, filLot, seqLot, codMul);
            e = nova.get();
            lista.Adiciona(std::move(nova), chave);
        }
        e->Quantidade += Numero(itens, "QTDITE");
    });
}

// 3. Tint components: the formula's components times the item's quantity.
void TfrmPedix::ListaEstoqueComponentes(TValidacaoEstoqueList& lista) {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const TSessao& sessao = Sessao();
    TDbQuery& saldoKit = dm.SaldoKit(dmGeral().Db);
    TDataSet& cabecalho = dm.qr_Pedido;
    const std::string tipPed = Texto(cabecalho, "TIPPED"), numPed = Texto(cabecalho, "NUMPED");
    const std::string filPed = Texto(cabecalho, "CODFIL");
    TDbDataSet& comp = dm.qr_KITXGRA;
    // The kit query names the component's cell FILITE, CODITE, CORITE, TAMITE; the formula query FILMAT....
    const auto celula = [&comp](const char* pKit, const char* pTinta) {
        TField* f = comp.FindField(pKit);
        return (f ? *f : comp.FieldByName(pTinta)).AsString();
    };
    const auto opcional = [&comp](const char* pCampo) {
        TField* f = comp.FindField(pCampo);
        return f ? f->AsString() : std::string();
    };
    PercorreLinhas(itens, [&](int) {
        const std::string estado = Texto(itens, "FLGEST"), tipEnt = Texto(itens, "TIPENT");
        if (estado == "C" || estado == "E" || tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) ||
            tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) || !sessao.VALIDA_ESTOQUE_PEDIX)
            return;
        if (!AbreComponentesItem(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), false, Texto(itens, "SEQTIN"),
                                 Texto(itens, "FILTIN"), Texto(itens, "CODTAM"), Texto(itens, "CODCOR")))
            return;
        const std::string filRes = Texto(itens, "FILRES");
        const int codMul = itens.FieldByName("CODMUL").AsInteger();
        const double qtdItem = Numero(itens, "QTDITE");
        for (comp.First(); !comp.Eof(); comp.Next()) {
            if (!Material(opcional("TIPPRO")) || opcional("VALEST") != "T")
                continue;
            const std::string filMat = celula("FILITE", "FILMAT"), codMat = celula("CODITE", "CODMAT");
            const std::string codCor = celula("CORITE", "CODCOR"), codTam = celula("TAMITE", "CODTAM");
            const std::string chave = ChavePosicao(filMat, codMat, codCor, codTam, filRes, codMul);
            TValidacaoEstoque* e = lista.Localiza(chave);
            if (!e) {
                auto nova = NovaEntradaEstoque(chave, filMat, codMat, codCor, codTam);
                nova->RefPro = Texto(comp, "REFPRO");
                nova->Descricao = Texto(comp, "DESMAT") + " " + opcional("ESPMAT");
                nova->Unidade = opcional("MEDUNI");
                nova->FilTin = Texto(itens, "FILTIN");
                nova->SeqTin = Texto(itens, "SEQTIN");
                nova->NumIte = StrToIntDef(opcional("NUMITE"), 0);
                nova->Saldo = ObtemSaldoKit(saldoKit, filMat, codMat, true, sessao.VLDESTEXT, tipPed, numPed, filPed,
                                            Texto(itens, "NUMFOR"), filRes, codTam, codMul, codCor);
                e = nova.get();
                lista.Adiciona(std::move(nova), chave);
            }
            e->Quantidade += Numero(comp, "QTDITE") * qtdItem;
        }
    });
    comp.Close();
}

// 4. Every entry short of stock, in list sequence: a request, or for lots the message when they are refused.
void TfrmPedix::RelataFaltaEstoque(const TValidacaoEstoqueList& pLista, int pTipo, const TStringList& Autorizacoes,
                                   TValidacaoEstoqueRetorno& Resultado) {
    const TSessao& sessao = Sessao();
    for (const auto& e : pLista) {
        const double diferenca = R4(e->Saldo) - R4(e->Quantidade);
        if (R4(diferenca) >= 0)
            continue;
        std::string local = " na Filial: " + e->NomFil;
        if (!Trim(e->DesMul).empty())
            local += " no Estoque: " + e->DesMul;
        const std::string inicio = "Falta(m) " + Falta(diferenca) + " " + e->Unidade;
        if (pTipo == veItens) {
            Resultado.Valido = false;
            AdicionaErro(inicio + " para o produto " + Trim(e->RefPro) + "    (" + e->Descricao + " )" + local,
                         e->FilMat, e->CodMat, e->CodCor, e->CodTam, 8, Autorizacoes, 0);
        } else if (pTipo == veLotes) {
            if (sessao.Permitido(Permissao::EstoqueLote))
                continue;
            const std::string mensagem = inicio + " para o Lote: " + e->NumLot + " do produto " + Trim(e->RefPro) +
                                         "    (" + e->Descricao + " )" + local;
            if (sessao.SEMESTLOTE == 2)
                AdicionaErro(mensagem, e->FilMat, e->CodMat, e->CodCor, e->CodTam, 93, Autorizacoes, 0);
            else
                Resultado.Mensagem += mensagem + "\r\n";
            Resultado.Valido = false;
        } else {
            Resultado.Valido = false;
            AdicionaErro(inicio + " para o item de tinta " + Trim(e->RefPro) + " (" + e->Descricao + " )" + local,
                         e->FilMat, e->CodMat, e->CodCor, e->CodTam, 8, Autorizacoes, 0);
        }
    }
}

void TfrmPedix::CalcEstoque(TDbDataSet& Query, TDbGrid& Grid, const std::string& REFPRO) {
    EscreveLogPedido("CalcEstoque", "1");
    TDbConnection& db = dmGeral().Db;
    const bool oracle = vendalo::GetTipoBancoSQL() == vendalo::tbOracle;
    struct TFilial {
        std::string Codigo, Nome;
    };
    std::vector<TFilial> filiais;
    {
        TDbDataSet fil(&db);
        fil.SQL().SetText("SELECT CODFIL, NOMFIL, FILATI FROM TD_FIL ORDER BY CODFIL");
        fil.Open();
        for (fil.First(); !fil.Eof(); fil.Next())
            if (Texto(fil, "FILATI") == "T")
                filiais.push_back({Texto(fil, "CODFIL"), Texto(fil, "NOMFIL")});
    }
    bool kit = false;
    {
        TDbDataSet k(&db);
        k.SQL().SetText(R"(SELECT COUNT(*) AS QTD
  FROM KV_GRA GRA
  JOIN KV_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT AND KIT.CODCOR = GRA.CODCOR
                 AND KIT.CODTAM = GRA.CODTAM
 WHERE GRA.REFPRO = :REFPRO)");
        k.ParamByName("REFPRO").SetAsString(REFPRO);
        k.Open();
        kit = k.FieldByName("QTD").AsInteger() > 0;
    }
    // Branch names are the columns' names: quoted as identifiers, and refused where the database cannot quote
    // them. A branch without a name is titled by its code.
    std::string sql = "SELECT MUL.DESMUL";
    for (size_t i = 0; i < filiais.size(); ++i) {
        TFilial& f = filiais[i];
        if (Trim(f.Nome).empty())
            f.Nome = f.Codigo;
        std::string coluna;
        if (oracle) {
            if (f.Nome.find('"') != std::string::npos)
                throw Exception("O nome da filial " + f.Codigo + " (" + f.Nome +
                                ") contém aspas duplas e não pode ser usado como coluna do saldo por filial.");
            coluna = "\"" + f.Nome + "\"";
        } else {
            coluna = vendalo::AspasIdentificadorPg(f.Nome);
        }
        const std::string p = ":FIL" + std::to_string(i);
        const std::string valor = kit ? "TRUNC(NVL(SALDOKIT(AGORA(), REF.FILMAT, REF.CODMAT, REF.CODCOR, REF.CODTAM, " +
                                            p + ", SAL.CODMUL), 0))"
                                      : "SAL.QTDEST";
        sql += ",\n       SUM(CASE WHEN SAL.CODFIL = " + p + " THEN " + valor + " ELSE 0 END) AS " + coluna;
    }
    sql += R"(
  FROM KV_GRA REF
  JOIN KV_SAL SAL ON SAL.FILMAT = REF.FILMAT AND SAL.CODMAT = REF.CODMAT
  JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL
 WHERE REF.REFPRO = :REFPRO
 GROUP BY MUL.DESMUL)";
    Query.Close();
    Query.SQL().SetText(sql);
    for (size_t i = 0; i < filiais.size(); ++i)
        Query.ParamByName("FIL" + std::to_string(i)).SetAsString(filiais[i].Codigo);
    Query.ParamByName("REFPRO").SetAsString(REFPRO);
    Query.Open();

    TStringList& colunas = Grid.Selected();
    colunas.Clear();
    colunas.Add("DESMUL\t10\tEstoque\tT");
    for (size_t i = 0; i < filiais.size(); ++i) {
        TField& campo = Query.Fields(static_cast<int>(i) + 1);
        DefineFormatoCampo(campo, 12, 4, true, 0);
        colunas.Add(campo.FieldName() + "\t15\t" + filiais[i].Nome + "\tT\tSaldo Filial");
    }
    if (Grid.DataSet() != &Query)
        Grid.SetDataSet(&Query);
    Grid.ApplySelected();
    EscreveLogPedido("CalcEstoque", "2");
}
