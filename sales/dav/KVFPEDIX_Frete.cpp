// Freight of the DAV screen: the calculation by the reference vehicle's policy, the typed freight spread over the
// items, the freight field's handling with the plan and the direct header update, the vehicle and carrier fields.
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/TSaidaCaixa.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/dav/CabecalhoPedix.h"
#include "sales/dav/CamposLinha.h"
#include "sales/dav/EscreveCampo.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/TLinhaLembrada.h"
#include "sales/dav/TiposEntrega.h"
#include "sales/foundation/KVUCalculadorFrete.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "shared/base/KVUFuncoes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <memory>

using namespace cabecalho;

namespace {

using campos_linha::Numero;

void Grava(TDataSet& d, const char* campo, double valor) {
    EscreveCampo(d, campo, Variant(valor));
}

void GravaTexto(TDataSet& d, const char* campo, const std::string& valor) {
    EscreveCampo(d, campo, valor.empty() ? Variant::Null() : Variant(valor));
}

bool Ligado(TField& f) {
    return !f.IsNull() && (f.IsNumeric() ? f.AsFloat() != 0 : f.AsString() == "T");
}

// 'T' in EMIDES while the DAV carries freight.
void GravaEmides(TDataSet& cab, bool comFrete) {
    GravaTexto(cab, "EMIDES", comFrete ? "T" : "F");
}

const char* const kSemPesoRegiao =
    "A política de frete \"Valor por Região\" usada por esse veículo só aceita itens com peso.\r\nCancele os itens sem "
    "peso e informe o peso do produto no Korvel Lojane Backoffice\r\nem \"Principal >> Produto >> Cadastro >>> Grade "
    ">>> Itens\".";

} // namespace

void TfrmPedix::LimpaAvisosFrete() {
    AvisouLimitePeso = AvisouFreteParcelamento = false;
}

void TfrmPedix::CalculeFrete(bool pAplicaSaida, bool pPerguntaZerar) {
    EscreveLogPedido("CalculeFrete", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    // 1.
    if (!MenuMarcado("mnFrete") || !MenuMarcado("mnEntrega") || !TemLinha(cab) || !TemLinha(itens))
        return;
    const std::string flgest = Campo(cab, "FLGEST");
    if (flgest == "E" || flgest == "C")
        return;
    // 2.
    if (EhClienteConsumidor() && !EhApenasOrcamento()) {
        EnsureEditing(cab);
        Grava(cab, "VLRFRE", 0);
        Grava(cab, "VLRFRE_CALC", 0);
        ed_FreteExit(nullptr);
        return;
    }
    // 3.
    const std::string codfre = Trim(Campo(cab, "CODFRE"));
    if (codfre.empty()) {
        ZeraOuRateiaFrete(pPerguntaZerar);
        return;
    }
    if (!CalculaFretePolitica(codfre))
        return;
    if (pAplicaSaida)
        ed_FreteExit(nullptr);
    EscreveLogPedido("CalculeFrete", "2");
}

// 3. No freight policy: the freight zeroed when the user says so, and spread over the items.
void TfrmPedix::ZeraOuRateiaFrete(bool pPerguntaZerar) {
    TDataSet& cab = dmPedix().qr_Pedido;
    bool zera = false;
    if (pPerguntaZerar && ArredondaValor(Numero(cab, "VLRFRE"), 2) > 0) {
        zera = ExibeMensagem("Veículo referência não possui política de frete. Deseja zerar o frete?",
                             windowTitle().toStdString(), TTipoMensagem::SimNao) == idYes;
        if (zera) {
            EnsureEditing(cab);
            Grava(cab, "VLRFRE", 0);
            Grava(cab, "VLRFRE_CALC", 0);
        }
    }
    RateiaFreteItens(zera);
    if (zera)
        ed_FreteExit(nullptr);
}

// 4. to 10. The freight by the vehicle's policy; false when the policy is missing or the region stops it. The
// clean-up runs on every path once the policy is read.
bool TfrmPedix::CalculaFretePolitica(const std::string& codfre) {
    TdmPedix& dm = dmPedix();
    TDataSet& itens = dm.qr_Item;
    TDbDataSet& politicas = dm.qr_Dfre;
    std::unique_ptr<TCalculadorFrete> calculador;
    const TControlesDesligados desligados(itens);
    const TLinhaLembrada linha(itens);
    struct TLimpeza {
        TfrmPedix& tela;
        TDbDataSet& politicas;
        std::unique_ptr<TCalculadorFrete>& calculador;
        ~TLimpeza() {
            tela.HabilitaEdicaoFrete();
            calculador.reset();
            politicas.Close();
        }
    } limpeza{*this, politicas, calculador};
    politicas.Close();
    politicas.ParamByName("CODTAB").SetAsInteger(StrToIntDef(codfre, 0));
    politicas.Open();
    if (politicas.IsEmpty())
        return false;
    bool temFaixa = false;
    calculador = MontaCalculadorFrete(codfre, temFaixa);
    if (!ConfereRegiaoFrete(*calculador, temFaixa))
        return false;
    AplicaFreteCalculado(*calculador);
    return true;
}

// 5. to 7. The delivery weight, the policy and the DAV's data, and the region's band for the weight.
std::unique_ptr<TCalculadorFrete> TfrmPedix::MontaCalculadorFrete(const std::string& codfre, bool& temFaixa) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    TDbDataSet& politicas = dm.qr_Dfre;
    TDbDataSet& faixas = dm.qr_FRP;
    // 5.
    dm.CalculaPesoEntrega();
    // 6.
    auto politica = std::make_unique<vendalo::TPoliticaFrete>();
    politica->ValorPorPeso = Numero(politicas, "DFRE_VALPES");
    politica->ValorPorEntrega = Numero(politicas, "DFRE_VALENT");
    politica->ValorPorQuantidade = Numero(politicas, "DFRE_VALQTD");
    politica->PercentualVenda = Numero(politicas, "DFRE_PERVEN");
    politica->PercentualDesconto = Numero(politicas, "DFRE_PERDES");
    politica->MinimoDesconto = Numero(politicas, "DFRE_MINDES");
    politica->FreteMinimo = Numero(politicas, "DFRE_FREMIN");
    politica->Codigo = politicas.FieldByName("CODTAB").AsInteger();
    politica->Descricao = Campo(politicas, "DESFRE");
    politica->TipoCobranca = vendalo::TPoliticaFrete::TipoPoliticaDeTexto(Campo(politicas, "DFRE_TIPCOB"));
    politica->Ativo = Campo(politicas, "FREATI");
    auto dados = std::make_unique<TDadosFrete>();
    dados->QuantidadeTotalItens = Numero(cab, "TOTQTDITE");
    dados->PesoMaximoVeiculo = Numero(cab, "PESMAX");
    dados->QtdEntrega = Numero(cab, "QTDENT");
    dados->Regiao = cab.FieldByName("EENT_REGIAO").AsInteger();
    dados->CodigoFrete = StrToIntDef(codfre, 0);
    dados->TipoControle = 0;
    for (itens.First(); !itens.Eof(); itens.Next())
        if (Campo(itens, "FLGEST") != "C")
            dados->AdicionaItem(Campo(itens, "NUMITE"), Trim(Campo(itens, "TIPENT")), Trim(Campo(itens, "TIPPRO")),
                                Numero(itens, "QTDITE"), Numero(itens, "SUBFRE"), Numero(itens, "SUBTSF"),
                                Numero(itens, "VLRITE"), Numero(itens, "PESBRU"), Numero(itens, "DESFRE"),
                                Numero(itens, "QTDENT"), Numero(itens, "ISEICM"));
    // 7.
    const double peso = Numero(cab, "PESBRU_ENT");
    const int regiao = dados->Regiao;
    faixas.Close();
    faixas.ParamByName("REGIAO").SetAsInteger(regiao);
    faixas.ParamByName("CODFRE").SetAsInteger(dados->CodigoFrete);
    faixas.ParamByName("PESO").SetAsFloat(peso);
    faixas.Open();
    EscreveLogPedido("qr_FPV", "PESO -> " + FloatToStr(peso) + " | " + "REGIAO -> " + IntToStr(regiao) + " | " +
                                   "CODFRE -> " + codfre);
    temFaixa = !faixas.IsEmpty();
    auto calculador = std::make_unique<TCalculadorFrete>();
    calculador->PoliticaFrete = std::move(politica);
    calculador->DadosFrete = std::move(dados);
    calculador->ValorFreteRegiao = temFaixa ? Numero(faixas, "VLRFRE") : 0;
    faixas.Close();
    return calculador;
}

// 8. A policy by region needs the customer's region and a band for it; false stops the calculation.
bool TfrmPedix::ConfereRegiaoFrete(const TCalculadorFrete& calculador, bool temFaixa) {
    TDataSet& cab = dmPedix().qr_Pedido;
    const int regiao = calculador.DadosFrete->Regiao;
    if (calculador.PoliticaFrete->TipoCobranca == vendalo::tcfPorRegiao) {
        if (regiao == 0) {
            if (!EhClienteConsumidor())
                ExibeMensagem("O veículo selecionado usa a política de frete \"Valor por Região\", e o cliente não "
                              "tem uma região cadastrada nesse endereço.\r\nFavor preencher a Região no Korvel "
                              "Lojane Backoffice, em \"Principal >> Parceiro >> Cadastro >>> Endereços\".\r\nPara "
                              "calcular o frete, será necessário selecionar o veículo na aba \"Outros Dados\"",
                              "Aviso", TTipoMensagem::Aviso);
            EnsureEditing(cab);
            for (const char* c : {"CODVEI", "CODFRE", "PESMAX"})
                cab.FieldByName(c).Clear();
            DBCODVEI->setCurrentIndex(-1);
            DBCODFRE->setCurrentIndex(-1);
            Grava(cab, "OLD_VLRFRE", Numero(cab, "VLRFRE"));
            Grava(cab, "VLRFRE", 0);
            Grava(cab, "VLRFRE_CALC", 0);
            ed_FreteExit(nullptr);
            return false;
        }
        if (!temFaixa) {
            ExibeMensagem("O veículo selecionado usa política de frete de \"Valor por Região\", mas não foram "
                          "encontradas faixas de frete para a região do cliente.\r\nFavor cadastrar no Korvel "
                          "Lojaner Backoffice em \"Principal >> Tabelas >> Fretes por Região e Peso\".",
                          "Aviso", TTipoMensagem::Aviso);
            if (CanFocus(DBCODVEI))
                DBCODVEI->setFocus();
            return false;
        }
    }
    return true;
}

// 9. and 10. The calculated freight written into the header and spread over the items, or the validation shown.
void TfrmPedix::AplicaFreteCalculado(TCalculadorFrete& calculador) {
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    EscreveLogPedido("CalculeFrete do pedido -> ",
                     "Pedido: " + Campo(cab, "CODFIL") + " | " + Campo(cab, "TIPPED") + " | " + Campo(cab, "NUMPED"));
    EscreveLogPedido("CalculeFrete Chamada", FloatToStr(calculador.ValorFreteRegiao));
    if (calculador.CalculeFrete(ConfigLogico("Config", "GravaLog"))) {
        const TDadosFrete& resultado = *calculador.DadosFrete;
        EnsureEditing(cab);
        Grava(cab, "OLD_VLRFRE", Numero(cab, "VLRFRE"));
        Grava(cab, "VLRFRE", resultado.ValorTotalFrete);
        GravaEmides(cab, ArredondaValor(Numero(cab, "VLRFRE"), 4) > 0);
        Grava(cab, "VLRFRE_CALC", resultado.ValorTotalFrete);
        EscreveCampo(cab, "QTDENT", Variant(static_cast<int>(std::lround(resultado.QtdEntrega))));
        AvisaLimitePeso();
        for (itens.First(); !itens.Eof(); itens.Next()) {
            const std::string chave = Campo(itens, "NUMITE");
            EnsureEditing(itens);
            Grava(itens, "VLRFRE", resultado.ValorFreteItem(chave));
            Grava(itens, "VLRFREORI", resultado.ValorFreteSemSubsidioItem(chave));
            itens.Post();
        }
    } else {
        ExibeMensagem(calculador.Mensagens->GetAllMessages(10, false), "Validação", TTipoMensagem::Aviso);
    }
}

void TfrmPedix::AvisaLimitePeso() {
    const int entregas = dmPedix().qr_Pedido.FieldByName("QTDENT").AsInteger();
    if (AvisouLimitePeso || entregas <= 1)
        return;
    ExibeMensagem("Limite de peso para " + IntToStr(entregas) + " carga(s) atingido. Será necessário outro pedido.",
                  "Aviso", TTipoMensagem::Aviso);
    AvisouLimitePeso = true;
}

void TfrmPedix::RateiaFreteItens(bool pForca) {
    EscreveLogPedido("RateiaFreteItens", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    TDataSet& itens = dm.qr_Item;
    // 1.
    const std::string flgest = Campo(cab, "FLGEST");
    if (!TemLinha(cab) || !TemLinha(itens) || flgest == "E" || flgest == "C" ||
        (!pForca && !Trim(Campo(cab, "CODFRE")).empty()))
        return;
    // 2.
    const bool consumidor = EhClienteConsumidor();
    const bool porItem = EnviarEntrega == "T";
    const auto cancelado = [&] { return Campo(itens, "FLGEST") == "C"; };
    const auto compartilha = [&] {
        const std::string tipent = Trim(Campo(itens, "TIPENT"));
        return !cancelado() && !consumidor && Trim(Campo(itens, "TIPPRO")) == "0" && tipent != "0" &&
               !(porItem && tipent == CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito));
    };
    const auto zera = [&] {
        EnsureEditing(itens);
        Grava(itens, "VLRFRE", 0);
        Grava(itens, "VLRFREORI", 0);
        itens.Post();
    };
    const TControlesDesligados desligados(itens);
    const TLinhaLembrada linha(itens);
    double base = 0;
    bool algum = false;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (cancelado() || Trim(Campo(itens, "TIPENT")) == CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) ||
            consumidor)
            zera();
        if (compartilha()) {
            algum = true;
            base += Numero(itens, "VLRITE") * Numero(itens, "QTDITE");
        }
    }
    // 3.
    if (!algum || ArredondaValor(base, 4) == 0)
        return;
    // 4.
    const double frete = Numero(cab, "VLRFRE");
    double soma = 0;
    std::string primeiro;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (cancelado())
            continue;
        if (!compartilha()) {
            zera();
            continue;
        }
        const double parte =
            ArredondaValor(frete, 4) == 0
                ? 0
                : TruncaValor(
                      frete / base * (Numero(itens, "VLRITE") * Numero(itens, "QTDITE") - Numero(itens, "ISEICM")), 2);
        EnsureEditing(itens);
        Grava(itens, "VLRFRE", parte);
        Grava(itens, "VLRFREORI", parte);
        itens.Post();
        soma += parte;
        if (primeiro.empty())
            primeiro = Campo(itens, "NUMITE");
    }
    // 5.
    const double resto = ArredondaValor(frete - soma, 2);
    if (resto != 0 && base > 0 && !primeiro.empty() && itens.Locate("NUMITE", Variant(StrToIntDef(primeiro, 0)))) {
        EnsureEditing(itens);
        Grava(itens, "VLRFRE", Numero(itens, "VLRFRE") + resto);
        Grava(itens, "VLRFREORI", Numero(itens, "VLRFREORI") + resto);
        itens.Post();
    }
    EscreveLogPedido("RateiaFreteItens", "2");
}

void TfrmPedix::ed_FreteExit() {
    ed_FreteExit(nullptr);
}

void TfrmPedix::ed_FreteExit(QObject* Sender) {
    EscreveLogPedido("ed_FreteExit", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    // 1.
    if (!cab.Active() || !IsEditing(cab))
        return;
    bool replaneja = false, rateia = false;
    const auto diferem = [&] {
        return std::fabs(ArredondaValor(Numero(cab, "OLD_VLRFRE") - Numero(cab, "VLRFRE"), 4)) > 0.001;
    };
    // 2.
    const bool apenasOrcamento = ConfigLogico("Config", "FreteApenasOrcamento");
    if (EhClienteConsumidor() && !(EhApenasOrcamento() && apenasOrcamento)) {
        if (Sender && ArredondaValor(Numero(cab, "VLRFRE"), 4) > 0)
            ExibeMensagem(apenasOrcamento ? "É permitido informar frete para cliente Venda ao Consumidor apenas para o "
                                            "tipo de entrega \"Apenas Orçamento\".\r\nO valor será zerado."
                                          : "Não é permitido informar frete para cliente Venda ao Consumidor.\r\nO "
                                            "valor será zerado.",
                          "Informação", TTipoMensagem::Informacao);
        Grava(cab, "VLRFRE", 0);
        Grava(cab, "VLRFRE_CALC", 0);
        GravaEmides(cab, false);
        if (diferem()) {
            Grava(cab, "OLD_VLRFRE", 0);
            replaneja = rateia = true;
        }
    }
    // 3.
    bool aceito = false;
    double taxa = 0;
    if (diferem()) {
        const double totite = Numero(cab, "TOTITE"), priide = Numero(cab, "PLA_PRIIDE");
        const double entradaIdeal = Ligado(cab.FieldByName("PLA_JURTOT"))           ? 0
                                    : ArredondaValor(priide * totite / 100, 4) != 0 ? priide * totite / 100
                                                                                    : 0;
        const double divisor = totite - Numero(cab, "TOTPRM") - entradaIdeal;
        const double vlrdes = Numero(cab, "VLRDES");
        taxa = ArredondaValor(vlrdes, 4) != 0 && divisor != 0 ? vlrdes * 100 / divisor : 0;
        aceito =
            ArredondaValor(Numero(cab, "VLRFRE"), 4) >= 0 &&
            (CheckDesconto(taxa) || ExibeMensagem("O valor do desconto/acréscimo (incluindo itens) \restá fora dos "
                                                  "limites para este plano, Continuar?",
                                                  "Confirmação", TTipoMensagem::SimNao) == idYes);
        if (aceito) {
            replaneja = true;
        } else {
            EnsureEditing(cab);
            Grava(cab, "VLRFRE", Numero(cab, "OLD_VLRFRE"));
        }
    }
    // The accepted freight: 3. the plan and the installments; 4. and 5. the freight spread over the items;
    // 6. the totals, the plan when the freight changed it, the taxes.
    const auto proprio = [&](TPassoCalculo pPasso) {
        switch (pPasso) {
        case TPassoCalculo::CalculeTotaisPlano:
            CalculeTotaisPlano(cab, false, false, cab.FieldByName("PLA_PRAIDE").AsInteger(),
                               cab.FieldByName("QTDPAR").AsInteger() + 1, Numero(cab, "PLA_PRIIDE"), taxa,
                               Ligado(cab.FieldByName("PLA_JURTOT")), Ligado(cab.FieldByName("PLA_ENTVLR")), "QTDPAR",
                               "SINAL", "DATPRI", "VLRPAR", "VLRDES", "TAXDES", "VLRDES_DESC", "VLRDES_ACRE", "VLRSAD",
                               Precos.FRecalcula, false, true, {});
            EnsureEditing(cab);
            for (const char* c : {"SINAL", "VLRPAR", "VLRDES", "TAXDES"})
                EscreveCampo(cab, (std::string("OLD_") + c).c_str(), cab.FieldByName(c).Value());
            return;
        case TPassoCalculo::GeraParcelas: {
            EnsureEditing(cab);
            if (ArredondaValor(Numero(cab, "VLRFRE"), 4) == 0 && ArredondaValor(Numero(cab, "OLD_VLRFRE"), 4) > 0)
                rateia = true;
            Grava(cab, "OLD_VLRFRE", Numero(cab, "VLRFRE"));
            const bool comFrete = ArredondaValor(Numero(cab, "VLRFRE"), 4) > 0;
            if (comFrete && !AvisouFreteParcelamento) {
                ExibeMensagem("Frete incluído no parcelamento.", "Aviso", TTipoMensagem::Aviso);
                AvisouFreteParcelamento = true;
            }
            GravaEmides(cab, comFrete);
            GeraParcelas(true, false, false, false);
            return;
        }
        default: {
            AtualizaCamposOrc();
            const double frete = ArredondaValor(Numero(cab, "VLRFRE"), 2),
                         calculado = ArredondaValor(Numero(cab, "VLRFRE_CALC"), 2);
            if ((replaneja && frete != calculado) || calculado == 0 || rateia)
                RateiaFreteItens(true);
        }
        }
    };
    ExecutaCadeia(TGatilhoCalculo::ed_FreteExit, "ed_FreteExit", proprio,
                  [&](TCondicaoPasso pSe) { return pSe == TCondicaoPasso::FreteAceito ? aceito : replaneja; });
    EscreveLogPedido("ed_FreteExit", "2");
}

bool TfrmPedix::PossuiItensSemPeso() {
    TDataSet& itens = dmPedix().qr_Item;
    if (EnviarEntrega != "T" || !TemLinha(itens))
        return false;
    const TBookmark marca = itens.GetBookmark();
    bool semPeso = false;
    {
        TControlesDesligados desligados(itens);
        for (itens.First(); !itens.Eof() && !semPeso; itens.Next()) {
            const std::string tipent = Trim(Campo(itens, "TIPENT"));
            semPeso = Numero(itens, "PESBRU") == 0 && Campo(itens, "FLGEST") != "C" &&
                      tipent != CodigoEntrega(TEnumTipoEntregaItemOrc::teClienteLeva) &&
                      tipent != CodigoEntrega(TEnumTipoEntregaItemOrc::teRetiraDeposito) &&
                      Trim(Campo(itens, "TIPPRO")) == "0";
        }
        if (itens.BookmarkValid(marca))
            itens.GotoBookmark(marca);
    }
    return semPeso;
}

bool TfrmPedix::RecusaRegiaoSemPeso() {
    TDbDataSet& politicas = dmPedix().qr_Dfre;
    politicas.Close();
    politicas.ParamByName("CODTAB").SetAsInteger(StrToIntDef(Trim(Campo(dmPedix().qr_Pedido, "CODFRE")), -1));
    politicas.Open();
    const bool regiao = !politicas.IsEmpty() && Campo(politicas, "DFRE_TIPCOB") == "R";
    politicas.Close();
    if (!regiao || !PossuiItensSemPeso())
        return false;
    ExibeMensagem(kSemPesoRegiao, "Aviso", TTipoMensagem::Aviso);
    return true;
}

void TfrmPedix::bt_frete_explicacaoClick() {
    ExibeMensagem("Campo frete está definido somente leitura, pois há política de frete definida em \"Outros Dados\" "
                  "-> Veículos.\r\nPara digitar manualmente o valor do frete, clique em \"Frete Manual\" na aba "
                  "\"Outros Dados\".",
                  "Aviso", TTipoMensagem::Aviso);
}

void TfrmPedix::ck_FreteManualClick() {
    EscreveLogPedido("ck_FreteManualClick", "1");
    TDataSet& cab = dmPedix().qr_Pedido;
    if (ck_FreteManual->isChecked()) {
        if (TemLinha(cab)) {
            EnsureEditing(cab);
            for (const char* c : {"PESMAX", "QTDENT", "PESBRU_ENT", "CODFRE"})
                cab.FieldByName(c).Clear();
            DBCODFRE->setCurrentIndex(-1);
        }
    } else {
        // The vehicle combo stands for the header's vehicle.
        DBCODVEI->SetValue(Campo(cab, "CODVEI"));
        DBCODVEICloseUp();
        ExecutaCadeia(TGatilhoCalculo::ck_FreteManualClick, "ck_FreteManualClick");
    }
    HabilitaEdicaoFrete();
    EscreveLogPedido("ck_FreteManualClick", "2");
}

void TfrmPedix::DBCODVEICloseUp() {
    EscreveLogPedido("DBCODVEICloseUp", "1");
    TdmPedix& dm = dmPedix();
    TDataSet& cab = dm.qr_Pedido;
    if (!TemLinha(cab))
        return;
    const auto limpa = [&](bool pVeiculo) {
        EnsureEditing(cab);
        for (const char* c : {"CODVEI", "CODFRE", "PESMAX"})
            if (pVeiculo || std::string_view(c) != "CODVEI")
                cab.FieldByName(c).Clear();
        DBCODFRE->setCurrentIndex(-1);
        Grava(cab, "VLRFRE_CALC", 0);
    };
    // 1.
    const std::string veiculo = DBCODVEI->Value();
    if (veiculo.empty()) {
        limpa(false);
        return;
    }
    // 2.
    TDbDataSet& q = dm.qr_UsoGeral;
    q.Close();
    q.SQL().SetText("SELECT CODFRE, PESMAX FROM TD_VEI WHERE CODTAB = :CODTAB");
    q.ParamByName("CODTAB").SetAsInteger(StrToIntDef(veiculo, 0));
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        limpa(false);
        return;
    }
    // 3.
    EnsureEditing(cab);
    EscreveCampo(cab, "CODVEI", Variant(StrToIntDef(veiculo, 0)));
    EscreveCampo(cab, "CODFRE", q.FieldByName("CODFRE").Value());
    EscreveCampo(cab, "PESMAX", Variant(q.FieldByName("PESMAX").AsFloat()));
    q.Close();
    DBCODFRE->SetValue(Campo(cab, "CODFRE"));
    if (RecusaRegiaoSemPeso()) {
        limpa(true);
        DBCODVEI->setCurrentIndex(-1);
        if (CanFocus(DBCODVEI))
            DBCODVEI->setFocus();
        return;
    }
    AvisouLimitePeso = false;
    CalculeFrete(true, true);
    EscreveLogPedido("DBCODVEICloseUp", "2");
}

void TfrmPedix::DBCODVEIExit() {
    TDataSet& cab = dmPedix().qr_Pedido;
    if (!DBCODVEI->Value().empty() || !TemLinha(cab))
        return;
    EnsureEditing(cab);
    cab.FieldByName("CODFRE").Clear();
    cab.FieldByName("PESMAX").Clear();
}

void TfrmPedix::DBCODVEIKeyUp() {
    if (!DBCODVEI->view()->isVisible())
        DBCODVEI->showPopup();
}

void TfrmPedix::DBFILTRAExit() {
    if (!Trim(DBCODTRA->text().toStdString()).empty())
        DBCODTRAExit();
}

void TfrmPedix::DBCODTRAExit() {
    const std::string filial = DBFILTRA->Value(), digitado = Trim(DBCODTRA->text().toStdString());
    const std::string codigo = digitado.empty() ? digitado : PadLeft(digitado, 6);
    if (filial + codigo == TraConfirmada && !ed_NOMTRA->text().isEmpty())
        return;
    ConfirmaTra(filial, codigo);
}

void TfrmPedix::DBCODTRACustomDlg() {
    ConfirmaTra("", "");
}

void TfrmPedix::CriaFreteEntrega() {
    new TSaidaCaixa(ed_Frete, [this] { ed_FreteExit(ed_Frete); });
    DBCODVEI->OnCloseUp = [this](TMappedComboBox&, bool) { RunGuarded([this] { DBCODVEICloseUp(); }); };
    auto* veiculo = new TSaidaCaixa(DBCODVEI, [this] { DBCODVEIExit(); });
    veiculo->onKeyUp = [this] { DBCODVEIKeyUp(); };
    new TSaidaCaixa(DBFILTRA, [this] { DBFILTRAExit(); });
    new TSaidaCaixa(DBCODTRA, [this] { DBCODTRAExit(); });
    cb_Transpor->OnDropDown = [this](TMappedComboBox&) { RunGuarded([this] { cb_TransporDropDown(); }); };
    cb_Transpor->OnCloseUp = [this](TMappedComboBox&, bool) { RunGuarded([this] { cb_TransporCloseUp(); }); };
    connect(ck_Televendas, &QCheckBox::clicked, this, [this] { RunGuarded([this] { ck_TelevendasClick(); }); });
    connect(ed_Entrega, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { ed_EntregaChange(); }); });
}
