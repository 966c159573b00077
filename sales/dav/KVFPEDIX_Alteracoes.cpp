// Changes of an item in the items grid of the DAV screen: the field-changed event with its gates, quantity checks
// and closing step, the price, discount and plan rules, the assembly, reserve-branch, hour and technician rules,
// and the lot rebate and lot stock of the current item.
#include "sales/dav/KVFPEDIX.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TControlesDesligados.h"
#include "sales/dav/TSemEventoGrade.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <cmath>
#include <string>

using namespace campos_linha;

namespace {

bool Entre(const std::string& nome, std::initializer_list<const char*> nomes) {
    for (const char* n : nomes)
        if (nome == n)
            return true;
    return false;
}

// The pending change of the row is given up: the row goes back to its last posted values. The stock checks post
// the row being changed, so a typed quantity also goes back to the last accepted one.
void DesfazLinha(TDataSet& itens) {
    if (itens.State() == dsEdit)
        itens.Cancel();
    if (R4(Numero(itens, "QTDITE")) != R4(Numero(itens, "AUX_QTDITE")) && R4(Numero(itens, "OLD_QTDITE")) != 0)
        Escreve(itens, "QTDITE", Numero(itens, "AUX_QTDITE"));
}

// TAXDES from VLRITE and VLRENT.
void PercentualDoValor(TDataSet& itens) {
    const double vlrent = Numero(itens, "VLRENT");
    Escreve(itens, "TAXDES", R4(vlrent) == 0 ? 0.0 : Numero(itens, "VLRITE") / vlrent * 100 - 100);
}

} // namespace

void TfrmPedix::gd_ItemFieldChanged(TField& Field) {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const std::string nome = UpperCase(Field.FieldName());
    // 1.
    EscreveLogPedido("gd_ItemFieldChanged: " + nome, "1");
    MensagemRegra.clear();
    bool abreObservacao = false;
    {
        TControlesDesligados congelado(itens);
        auto recusa = [&](const std::string& pMensagem, int pTipo) {
            ExibeMensagem(pMensagem, "Aviso", pTipo);
            DesfazLinha(itens);
        };
        // 2.
        const std::string codFil = Texto(itens, "CODFIL"), numPed = Texto(itens, "NUMPED"),
                          tipPed = Texto(itens, "TIPPED");
        const std::string numIte = Texto(itens, "NUMITE");
        if (Texto(dm.qr_CFG, "ALTERA_PRECO_ORC_SEPARADO") == "F" && VerRegSepara(codFil, numPed, tipPed, numIte))
            return recusa("Não é permitido alterar um item com separação.", 1);
        if (Texto(itens, "VINCULO_COMPRA") == "T")
            return recusa("Não é permitido alterar um item com encomenda recebida. Apenas é permitido cancela-lo.", 1);
        if (Texto(itens, "FLGEST") == "C")
            return recusa("Não é permitido alterar um item cancelado.", 1);
        if (DavImpresso)
            return recusa("Não é permitido alterar um item já impresso.", 1);
        if (!Editavel)
            return recusa("Não é permitido alterar orçamento que contenha algum item Faturado/Vendido.", 1);
        // 3.
        if (nome == "CHVEND" && IsEditing(itens) && Trim(Texto(itens, "CHVEND")).empty()) {
            Escreve(itens, "FILEND", "");
            Escreve(itens, "NUMEND", "");
        }
        if (nome == "REPLICAR" && Texto(itens, "FLGEST") == "C")
            Escreve(itens, "REPLICAR", "F");
        if (Sessao().PAPHOTO && Texto(itens, "CONCLU") == "F" && Trim(Texto(itens, "TIPPRO")) != "0" &&
            Texto(itens, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento))
            Escreve(itens, "TIPENT", CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento));
        if (Entre(nome, {"QTDITE", "VLRITE", "TAXDES", "VLRDES_DESC", "VLRDES_ACRE", "TOTDES", "VLRCUS"}))
            FPlanoPendente = true;
        // 4. and 5.
        if (nome == "QTDITE") {
            if (!ConfereQuantidade(Field) || !AplicaQuantidade(abreObservacao))
                return;
        }
        // 6.
        if (Entre(nome, {"TAXDES", "VLRDES", "VLRITE", "VLRCUS", "TOTDES", "MONTAR", "FILRES", "TARPREVIR", "COBRARVIR",
                         "VLRDES_DESC", "VLRDES_ACRE", "NUMLOT"}) &&
            R4(Numero(itens, "QTDITE")) == 0)
            return recusa("É necessário informar primeiramente a quantidade do item.", 2);
        if (!RegrasCampoItem(nome))
            return;
        // 7.
        if (!MensagemRegra.empty()) {
            ShowMessageBox({MensagemRegra, "", miInformation, mbOK});
            Escreve(itens, "QTDITE", Numero(itens, "AUX_QTDITE"));
            Escreve(itens, "VLRITE", Numero(itens, "OLD_VLRITE"));
            CalculaCalcFields();
            gd_Item->update();
            FPlanoPendente = true;
        } else if (R4(Numero(itens, "VLRITE")) != R4(Numero(itens, "OLD_VLRITE")) ||
                   R4(Numero(itens, "QTDITE")) != R4(Numero(itens, "AUX_QTDITE"))) {
            if (UsaServicos)
                AjustaServicos(itens.FieldByName("NUMITE").AsInteger(), true);
            Escreve(itens, "AUX_QTDITE", Numero(itens, "QTDITE"));
            Escreve(itens, "OLD_VLRITE", Numero(itens, "VLRITE"));
            CalculaCalcFields();
            CalculeTotal();
            gd_Item->update();
            FPlanoPendente = true;
        }
    }
    if (nome == "TIPENT") {
        const std::string tipEnt = Texto(itens, "TIPENT");
        if (tipEnt == CodigoEntrega(TEnumTipoEntregaItemOrc::teApenasOrcamento) &&
            ConfigLogico("Config", "SempreReserva") && ConfigLogico("Config", "SempreReservaExcetoApenasOrcamento") &&
            Texto(itens, "FLGEST") == "R") {
            Escreve(itens, "FLGEST", "A");
            Escreve(itens, "OLD_FLGEST", "A");
        }
        const TTipoEntrega* tipo = TiposEntrega ? TiposEntrega->Localiza(tipEnt) : nullptr;
        if (tipo && tipo->EntregaFilial != 0) {
            TControlesDesligados congelado(itens);
            Escreve(itens, "FILRES", Obtem_FilRes(tipEnt));
        }
    }
    if (abreObservacao)
        AbreObservacaoItem();
    EscreveLogPedido("gd_ItemFieldChanged: " + nome, "2");
}

bool TfrmPedix::ConfereQuantidade(TField& Field) {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const TSessao& sessao = Sessao();
    auto recusa = [&](const std::string& pMensagem, int pTipo) {
        if (!pMensagem.empty())
            ExibeMensagem(pMensagem, "Aviso", pTipo);
        DesfazLinha(itens);
        return false;
    };
    // 4.1
    ItemTinta = PossuiItemTinta(Texto(itens, "CODFIL"), Texto(itens, "NUMPED"), Texto(itens, "TIPPED"),
                                itens.FieldByName("NUMITE").AsInteger(), false);
    if (ItemTinta && TintasNaFila)
        return recusa("Não é permitido alterar a quantidade de tintas quando as tintas do DAV já foram enviadas para "
                      "Fila de Dispensa.",
                      1);
    // 4.2
    double q = R4(Field.AsFloat());
    const double m = R4(Numero(itens, "QTDMUL"));
    const bool multiplo = q > 0 && m > 0;
    if (multiplo) {
        const auto centesimos = [](double v) { return static_cast<long long>(ArredondaValor(v * 100, 0)); };
        const long long Q = centesimos(q), M = centesimos(m);
        const std::string textoMultiplo = itens.FieldByName("QTDMUL").DisplayText();
        const bool foraMultiplo = M != 0 && Q % M != 0;
        if (Texto(dm.qr_CFG, "ARREDONDAM") == "T") {
            if (foraMultiplo || q < m) {
                const long long proposto = M == 0 ? Q : (Q + M - 1) / M * M;
                const double proposta = ArredondaValor(static_cast<double>(std::max(proposto, M)) / 100, 2);
                if (ExibeMensagem("A quantidade inserida deve ser um número múltiplo do número: " + textoMultiplo +
                                      ".\r\nO sistema sugere " + FloatToStr(proposta) +
                                      ". Deseja adicionar essa quantidade ao item?",
                                  "Aviso", TTipoMensagem::SimNao) != idYes)
                    return recusa("", 0);
                Escreve(itens, "QTDITE", proposta);
                q = proposta;
            }
        } else if (q < m || foraMultiplo) {
            return recusa("A quantidade inserida deve ser um número múltiplo do número: " + textoMultiplo + ".", 1);
        }
        if (q > m && Texto(itens, "PRO_LOTONL") == "T")
            return recusa("Quantidade deve ser " + FormatFloat("###,##0.0000", m) +
                              " para produto com \"Lote Individualizado (DNA)\".",
                          2);
        // A quantity on the multiple still needs a price (the decimal and range checks do not apply to it).
        if (!(R4(Numero(itens, "VLRITE")) > 0))
            return recusa("Valor unitário deve ser maior que zero.", 2);
    } else {
        // 4.3
        if (Trim(Texto(itens, "REFPRO")).empty())
            return recusa("Primeiro informe o produto.", 2);
        // The catalogue gives DECIMA as a number (0 = no decimals); 'F' is the same flag as text.
        const std::string decima = Trim(Texto(itens, "DECIMA"));
        if ((decima == "F" || decima == "0") && R4(q - std::trunc(q)) != 0)
            return recusa("Quantidade não aceita decimais.", 2);
        if (!(q > 0))
            return recusa("Quantidade deve ser maior que zero.", 2);
        if (q > 999999.9999)
            return recusa("Quantidade deve ser menor que 999.999,9999.", 2);
        if (q != 1 && Texto(itens, "PRO_LOTONL") == "T")
            return recusa("Quantidade deve ser 1 para produto com \"Lote Individualizado (DNA)\".", 2);
        if (!(R4(Numero(itens, "VLRITE")) > 0))
            return recusa("Valor unitário deve ser maior que zero.", 2);
    }
    // 4.4
    const std::string filMat = Texto(itens, "FILMAT"), codMat = Texto(itens, "CODMAT"), codCor = Texto(itens, "CODCOR"),
                      codTam = Texto(itens, "CODTAM");
    if (AbreComponentesItem(filMat, codMat, true, Texto(itens, "SEQTIN"), Texto(itens, "FILTIN"), codTam, codCor) ||
        (Trim(Texto(itens, "NUMFOR")).empty() && sessao.VLDESTEXT) || Trim(Texto(itens, "TIPPRO")) == "1")
        return true;
    const std::string filRes = Texto(itens, "FILRES");
    const int codMul = itens.FieldByName("CODMUL").AsInteger();
    const double demandada = QuantidadeOutrosItens(filMat, codMat, codCor, codTam, filRes, codMul,
                                                   itens.FieldByName("NUMITE").AsInteger(), q, "", "");
    const double disponivel = ObtemSaldoKit(dmPedix().SaldoKit(dmGeral().Db), filMat, codMat, false, sessao.VLDESTEXT,
                                            Texto(itens, "TIPPED"), Texto(itens, "NUMPED"), Texto(itens, "CODFIL"),
                                            Texto(itens, "NUMFOR"), filRes, codTam, codMul, codCor);
    if (R4(disponivel - demandada) < 0 && sessao.VALIDA_ESTOQUE_PEDIX && Texto(itens, "VALEST") == "T" &&
        Texto(itens, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda)) {
        bool volta = true;
        if (!Trim(filRes).empty()) {
            const std::string pergunta =
                codMul != 0
                    ? "Não existe estoque suficiente para esta quantidade neste produto em " + Texto(itens, "DESMUL") +
                          ". Continuar?"
                    : std::string("Não existe estoque suficiente para esta quantidade neste produto. Continuar?");
            volta = ExibeMensagem(pergunta, "Confirmação", TTipoMensagem::SimNao) != idYes;
        } else {
            ExibeMensagem("É necessário escolher a filial de reserva para realizar o cálculo do estoque.", "Aviso",
                          TTipoMensagem::Informacao);
        }
        if (volta) {
            Escreve(itens, "QTDITE", Numero(itens, "AUX_QTDITE"));
            return false;
        }
    }
    return true;
}

namespace {

bool PrecosLivres(TDataSet& itens, TDataSet& cabecalho) {
    const std::string estado = Texto(cabecalho, "FLGEST");
    return estado != "C" && estado != "X" && Texto(itens, "FLGEST") != "C";
}

} // namespace

void TfrmPedix::PrecoDoCampo(bool pLote) {
    ExecutaCadeia(TGatilhoCalculo::CampoItemPreco, "TfrmPedix.gd_ItemFieldChanged",
                  [&](TPassoCalculo) { PrecificaItemAtual(pLote); });
}

bool TfrmPedix::AplicaQuantidade(bool& pAbreObservacao) {
    TdmPedix& dm = dmPedix();
    TDataSet &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    const double q = R4(Numero(itens, "QTDITE"));
    const int numIte = itens.FieldByName("NUMITE").AsInteger();
    // The lot choice and the pricing that follow a new quantity.
    auto lotePreco = [&](bool pLoteEntregue) {
        const bool lote = ItemUsaLote(itens);
        if (lote && !pLoteEntregue)
            EscolheLote(db_NUMLOT);
        if (lote || PrecosLivres(itens, cabecalho))
            PrecoDoCampo(lote);
    };
    // The services of the item cancelled and summed again, before its values.
    const auto servicos = [&](TPassoCalculo pPasso) {
        if (pPasso == TPassoCalculo::TotalServicos) {
            CancelaSrvAdicionalItem(numIte, "");
            TotalizaServicosAdicionais();
        } else if (pPasso == TPassoCalculo::IniciaItem) {
            CriaNovoItem();
        } else {
            Renumera();
        }
    };
    if (R4(Numero(itens, "OLD_QTDITE")) == 0) {
        // First quantity: 1.
        Escreve(itens, "OLD_QTDITE", Numero(itens, "QTDITE"));
        Escreve(itens, "REPLICAR", "F");
        if (NumeroPendente) {
            PreencheNumPed();
            NumeroPendente = false;
        }
        // 2.
        ExecutaCadeia(TGatilhoCalculo::CampoItemQuantidade, "TfrmPedix.gd_ItemFieldChanged1",
                      [this](TPassoCalculo pPasso) {
                          if (pPasso == TPassoCalculo::IniciaItem)
                              IniciaItem();
                          else
                              Renumera();
                      });
        // 3.
        pAbreObservacao = MenuMarcado("MenuAbreObservacaoItem");
        // 4.
        const bool loteEntregue = Texto(itens, "USALOT") == "T" && !LoteEntregue.empty();
        if (loteEntregue) {
            Escreve(itens, "NUMLOT", LoteEntregue);
            Escreve(itens, "LOT_FILFOR", LoteFilialFornecedor);
            Escreve(itens, "LOT_CODFOR", LoteCodigoFornecedor);
            const TTipoEntrega* tipo = TiposEntrega ? TiposEntrega->Localiza(Texto(itens, "TIPENT")) : nullptr;
            if (tipo && tipo->EntregaFilial == 0 && !LoteFilialReserva.empty())
                Escreve(itens, "FILRES", LoteFilialReserva);
            EscolheLote(gd_Item);
        }
        // 5.
        lotePreco(loteEntregue);
        // 6.
        gd_Item->AllowInsert = true;
        ItemSemQuantidade.clear();
        LoteEntregue.clear();
        TextoFigura.clear();
        LoteFilialFornecedor.clear();
        LoteCodigoFornecedor.clear();
        LoteFilialReserva.clear();
    } else {
        auto recusa = [&](const std::string& pMensagem, int pTipo) {
            ExibeMensagem(pMensagem, "Aviso", pTipo);
            DesfazLinha(itens);
            return false;
        };
        // Changed quantity: 1. to 4.
        if (q == 0) {
            DesfazLinha(itens);
            return false;
        }
        if (!ItemSemQuantidade.empty())
            return recusa("É necessário informar primeiramente a quantidade do item: " + ItemSemQuantidade, 2);
        TStringList itensTinta;
        const TRetChecaTinta tinta =
            ChecaTinta(Texto(itens, "CODFIL"), Texto(itens, "NUMPED"), Texto(itens, "TIPPED"), numIte, itensTinta);
        // The tint item itself follows its new quantity; a component of the tint may not change.
        const bool tintaDoItem = tinta.Encontrou && tinta.ITEPED == numIte;
        if (tinta.Encontrou && !tintaDoItem)
            return recusa("Item vinculado a uma produção de tinta. Não é permitido modificar a quantidade.", 1);
        // ItemTinta was read for this same row at 4.1 and nothing since has changed it.
        if (ItemTinta && TintasNaFila)
            return recusa("Não é permitido modificar a quantidade de uma tinta quando as tintas do DAV já foram "
                          "enviadas para Fila de Dispensa.",
                          1);
        if (cbTipOrc->Value() == "P") {
            // 5.
            if (ExibeMensagem("Não é permitido alterar a quantidade deste item.\n\rEste item será cancelado e um novo "
                              "item será criado com esta quantidade.",
                              "Confirmação", TTipoMensagem::SimNao) != idYes) {
                DesfazLinha(itens);
            } else {
                Escreve(itens, "REPLICAR", "F");
                ExecutaCadeia(TGatilhoCalculo::CampoItemServicos, "TfrmPedix.gd_ItemFieldChanged2", servicos);
                if (EhReferenciaPadraoTinta(Texto(itens, "REFPRO")))
                    RefazProducaoTintaItem();
                lotePreco(false);
            }
        } else {
            // 6.
            ExecutaCadeia(TGatilhoCalculo::CampoItemServicos, "TfrmPedix.gd_ItemFieldChanged2(alt)", servicos,
                          [](TCondicaoPasso pSe) { return pSe != TCondicaoPasso::ItemDaPreVenda; });
            if (tintaDoItem)
                ModificaTinta(tinta.CODFIL, tinta.ID, Numero(itens, "QTDITE"));
            const bool lote = ItemUsaLote(itens);
            if (lote)
                VerificaEstoqueLote();
            if (lote || PrecosLivres(itens, cabecalho))
                PrecoDoCampo(lote);
        }
    }
    SugereServicosAdicionaisItem();
    return true;
}

// The tint manufacturing of the current tint row made again at the price table in use.
void TfrmPedix::RefazProducaoTintaItem() {
    TDataSet& itens = dmPedix().qr_Item;
    std::string filPre, codPre;
    TabelaUtilizada(filPre, codPre);
    InsereProducaoTinta(ConsultaPrecoTinta(Texto(itens, "FILTIN"), Texto(itens, "SEQTIN"), filPre, codPre));
    AplicaAtualizacoesTinta();
}

bool TfrmPedix::RegrasCampoItem(const std::string& pCampo) {
    TDataSet& itens = dmPedix().qr_Item;
    if (Entre(pCampo, {"TAXDES", "VLRDES_ACRE", "VLRDES_DESC", "TOTDES", "VLRCUS", "VLRITE", "VLRDES", "NUMLOT"})) {
        const bool acordo = RegraPrecoItem(pCampo);
        RegraPlanoItem(acordo);
        // 11.
        CalculaCalcFields();
        if (MensagemRegra.empty()) {
            CalculaImpostos();
            GravaDavPreVenda("TfrmPedix.gd_ItemFieldChanged");
        }
    } else if (pCampo == "MONTAR") {
        // 12.
        const std::string montar = Texto(itens, "MONTAR");
        if (MenuMarcado("MenuPrefereUsaMontagem") && Texto(itens, "PODEMT") == "F" &&
            (montar == "T" || montar == "I")) {
            MensagemRegra = "Este Produto não aceita montagem.";
            Escreve(itens, "MONTAR", "F");
        }
    } else if (pCampo == "FILRES") {
        return RegraFilialReserva();
    } else if (pCampo == "TARPREVIR") {
        RegraHoraItem("TARPREVIR", "TARPRE", "Hora inválida no campo Horas Previstas.");
    } else if (pCampo == "COBRARVIR") {
        RegraHoraItem("COBRARVIR", "COBRAR", "Hora inválida no campo Horas Cobradas.");
    } else if (pCampo == "TECEQP") {
        // 15.
        if (Texto(itens, "INSTAR") != "T")
            Escreve(itens, "INSTAR", "U");
    }
    return true;
}

bool TfrmPedix::RegraPrecoItem(const std::string& pCampo) {
    TDataSet& itens = dmPedix().qr_Item;
    EnsureEditing(itens);
    bool acordo = false;
    const double vlrent = Numero(itens, "VLRENT"), qtdite = Numero(itens, "QTDITE");
    const double vlraba = Numero(itens, "VLRABA"), uniVlraba = Numero(itens, "UNI_VLRABA");
    // The agreement's percentage follows a typed discount or surcharge value.
    auto acordoPercentual = [&] {
        if (R4(Numero(itens, "PERDXC")) == 0 && R4(Numero(itens, "VLRDXC")) != 0) {
            Escreve(itens, "PERDXC", Numero(itens, "TAXDES"));
            acordo = true;
        }
    };
    if (pCampo == "TAXDES") {
        // 1.
        if (R4(vlrent) != 0) {
            double taxa = Numero(itens, "TAXDES");
            const double lote = Numero(itens, "LOT_PERABA");
            if (R4(taxa) >= 0)
                taxa -= lote;
            else if (R4(-taxa) < R4(lote))
                taxa = -lote;
            Escreve(itens, "TAXDES", taxa);
            Escreve(itens, "VLRITE", vlrent * (taxa + 100) / 100);
        }
        if (R4(Numero(itens, "VLRDXC")) == 0 && R4(Numero(itens, "PERDXC")) != 0) {
            Escreve(itens, "VLRDXC", Numero(itens, "VLRDES"));
            acordo = true;
        }
    } else if (pCampo == "VLRDES_ACRE") {
        // 2.
        const double acrescimo = Numero(itens, "VLRDES_ACRE");
        if (R4(acrescimo) < 0) {
            Escreve(itens, "VLRDES_ACRE", 0.0);
        } else {
            Escreve(itens, "VLRDES", acrescimo - uniVlraba);
            Escreve(itens, "VLRITE", vlrent + Numero(itens, "VLRDES"));
            PercentualDoValor(itens);
            Escreve(itens, "VLRDES_DESC", 0.0);
            acordoPercentual();
        }
    } else if (pCampo == "VLRDES_DESC") {
        // 3.
        double desconto = Numero(itens, "VLRDES_DESC");
        if (R4(desconto) < 0) {
            Escreve(itens, "VLRDES_DESC", 0.0);
        } else {
            if (R4(desconto) < R4(uniVlraba)) {
                desconto = uniVlraba;
                Escreve(itens, "VLRDES_DESC", desconto);
            }
            Escreve(itens, "VLRDES", -desconto);
            Escreve(itens, "VLRITE", vlrent - desconto);
            PercentualDoValor(itens);
            if (R4(Numero(itens, "VLRITE")) > 0) {
                Escreve(itens, "VLRDES_ACRE", 0.0);
            } else {
                Escreve(itens, "VLRDES_DESC", 0.0);
                Escreve(itens, "VLRDES", Numero(itens, "VLRDES_ACRE"));
            }
            acordoPercentual();
        }
    } else if (pCampo == "TOTDES") {
        // 4.
        double total = Numero(itens, "TOTDES");
        if (R4(total) >= 0)
            total -= vlraba;
        else if (R4(-total) < R4(vlraba))
            total = -vlraba;
        Escreve(itens, "TOTDES", total);
        if (R4(qtdite) != 0)
            Escreve(itens, "VLRITE", vlrent + total / qtdite);
        PercentualDoValor(itens);
    } else if (pCampo == "VLRCUS") {
        // 5. Below the list value the line discount is at least the lot rebate: a smaller one becomes the rebate.
        if (R4(qtdite) != 0) {
            double linha = Numero(itens, "VLRCUS");
            if (R4(linha / qtdite) >= R4(vlrent))
                linha -= vlraba;
            else if (R4(vlraba) > 0 && R4(vlrent * qtdite - linha) < R4(vlraba))
                linha = vlrent * qtdite - vlraba;
            Escreve(itens, "VLRCUS", linha);
            Escreve(itens, "VLRITE", linha / qtdite);
            PercentualDoValor(itens);
        }
    } else if (pCampo == "VLRITE") {
        // 6.
        if (R4(uniVlraba) > 0 && R4(vlrent - Numero(itens, "VLRITE")) < R4(uniVlraba))
            Escreve(itens, "VLRITE", Numero(itens, "VLRITE") - uniVlraba);
        const bool fixo = R4(Numero(itens, "FIXDXC")) > 0;
        if (!(TrocandoTabela && !fixo))
            PercentualDoValor(itens);
        if (!(R4(Numero(itens, "PERDXC")) != 0 && R4(Numero(itens, "VLRDXC")) != 0) && fixo) {
            const double taxa = Numero(itens, "TAXDES");
            Escreve(itens, "PERDXC", taxa);
            Escreve(itens, "VLRDXC", ArredondaValor(taxa * Numero(itens, "VLRITE") / 100, 2));
            acordo = true;
        }
    } else if (pCampo == "NUMLOT") {
        // 8.
        EscolheLote(gd_Item);
        {
            TSemEventoGrade semEvento(*gd_Item);
            PrecoDoCampo(true);
        }
        FPlanoPendente = true;
    }
    return acordo;
}

void TfrmPedix::RegraPlanoItem(bool pAcordo) {
    TdmPedix& dm = dmPedix();
    TDataSet &itens = dm.qr_Item, &cabecalho = dm.qr_Pedido;
    const std::string regra = Texto(cabecalho, "PLA_PREINF");
    const double vlrite = Numero(itens, "VLRITE"), vlrent = Numero(itens, "VLRENT");
    if (regra != "M" && regra != "F") {
        // 9.
        const bool promovido = Texto(itens, "PROMOC") != "N";
        if (promovido) {
            if (R4(Numero(itens, "TAXDES")) < 0)
                MensagemRegra = "Produto em Promoção não aceita desconto.";
        } else if (R4(vlrite) > 0) {
            try {
                if (R4(Numero(itens, "TAXDES")) == 0)
                    PercentualDoValor(itens);
                if (R4(Numero(itens, "TAXDES")) < 0 && R4(vlrent) != 0) {
                    const double desconto = R4(std::fabs(vlrite / vlrent * 100 - 100));
                    const double perdxc = Numero(itens, "PERDXC");
                    const double limite = R4(Numero(itens, "DESMAX") + Numero(itens, "LOT_PERABA") +
                                             (perdxc < 0 ? std::fabs(perdxc) : 0));
                    if (desconto > limite &&
                        ExibeMensagem("Desconto maior que o máximo permitido (" + FormatFloat("##0.00", limite) +
                                          "%).\r\nAceita desconto maior?",
                                      "Aviso.", TTipoMensagem::SimNao) != idYes)
                        MensagemRegra = "Alteração de valor será cancelada.";
                }
            } catch (const std::exception&) {
                // The limit check never stops the change.
            }
        } else {
            MensagemRegra = "Preço menor,ou igual a zero.";
        }
        return;
    }
    // 10.
    if (pAcordo)
        return;
    double referencia = Numero(itens, "PRECOV");
    if (EhProdutoPadraoTinta(Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), Texto(itens, "CODCOR"),
                             Texto(itens, "CODTAM"))) {
        std::string filPre, codPre;
        TabelaUtilizada(filPre, codPre);
        referencia = ConsultaPrecoTinta(Texto(itens, "FILTIN"), Texto(itens, "SEQTIN"), filPre, codPre).PRECOV;
    }
    const double s = R4(vlrite + Numero(itens, "UNI_VLRABA"));
    if (regra == "M" && s < R4(referencia))
        MensagemRegra = "Este plano não aceita descontos.";
    else if (regra == "F" && s != R4(referencia))
        MensagemRegra = "Este plano não aceita mudanças no preço.";
}

bool TfrmPedix::RegraFilialReserva() {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    const TSessao& sessao = Sessao();
    const std::string filRes = Texto(itens, "FILRES");
    // 13.1
    if (!sessao.Permitido(Permissao::SelecionarFilialReserva) && filRes != Obtem_FilRes(Texto(itens, "TIPENT")))
        ExibeMensagem("Usuário sem permissão [265] para selecionar filial para reserva.\n\rCaso necessite alterar, "
                      "será necessário a autorização do supervisor com esta permissão.",
                      "Aviso", TTipoMensagem::Informacao);
    // 13.2
    if (filRes != EditFilial->Value()) {
        TDbDataSet& q = dm.qr_UsoGeral;
        q.Close();
        q.SQL().SetText("SELECT TIPCOM FROM TD_FIL WHERE CODFIL = :CODFIL");
        q.ParamByName("CODFIL").SetAsString(filRes);
        q.Open();
        const bool atacado = !q.IsEmpty() && q.FieldByName("TIPCOM").AsString() == "A";
        q.Close();
        if (atacado) {
            ExibeMensagem("Não é possível selecionar uma Filial Atacadista como Filial de Reserva.", "Aviso",
                          TTipoMensagem::Informacao);
            DesfazLinha(itens);
            return false;
        }
    }
    // 13.3
    const std::string filMat = Texto(itens, "FILMAT"), codMat = Texto(itens, "CODMAT"), codCor = Texto(itens, "CODCOR"),
                      codTam = Texto(itens, "CODTAM");
    if (!AbreComponentesItem(filMat, codMat, true, Texto(itens, "SEQTIN"), Texto(itens, "FILTIN"), codTam, codCor)) {
        const int codMul = itens.FieldByName("CODMUL").AsInteger();
        const double demandada =
            QuantidadeOutrosItens(filMat, codMat, codCor, codTam, filRes, codMul,
                                  itens.FieldByName("NUMITE").AsInteger(), Numero(itens, "QTDITE"), "", "");
        const double disponivel = ObtemSaldoKit(
            dmPedix().SaldoKit(dmGeral().Db), filMat, codMat, false, sessao.VLDESTEXT, Texto(itens, "TIPPED"),
            Texto(itens, "NUMPED"), Texto(itens, "CODFIL"), Texto(itens, "NUMFOR"), filRes, codTam, codMul, codCor);
        if (R4(disponivel - demandada) < 0 && sessao.VALIDA_ESTOQUE_PEDIX && Texto(itens, "VALEST") == "T" &&
            Texto(itens, "TIPENT") != CodigoEntrega(TEnumTipoEntregaItemOrc::teVendaSobEncomenda))
            ExibeMensagem("Não existe estoque suficiente para este produto nesta filial (filial reserva).", "Aviso",
                          TTipoMensagem::Informacao);
    }
    // 13.4
    VerificaEstoqueLote();
    return true;
}

void TfrmPedix::RegraHoraItem(const char* pCampo, const char* pMinutos, const char* pMensagem) {
    TDataSet& itens = dmPedix().qr_Item;
    const std::string hora = Trim(Texto(itens, pCampo));
    if (hora.empty())
        return;
    if (!HoraValida(hora)) {
        Escreve(itens, pCampo, "");
        MensagemRegra = pMensagem;
        return;
    }
    Escreve(itens, pCampo, NormalizaHora(hora));
    Escreve(itens, pMinutos, Variant(StrToIntDef(HoraParaMinutos(NormalizaHora(hora)), 0)));
    if (Texto(itens, "INSTAR") != "T")
        Escreve(itens, "INSTAR", "U");
}
