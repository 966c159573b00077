#pragma once

#include <span>

// The DAV is never recomputed as a whole: each change runs a fixed sequence of steps, listed here per trigger.

enum class TPassoCalculo {
    CalculaCalcFields,
    AtualizaPreco,
    CalculaImpostos,
    CalculeTotal,
    CalculeFrete,
    // CalculeFrete without the freight field's exit after it.
    CalculeFreteSemSaida,
    CalculaPlano,
    GravaDavPreVenda,
    TotalGeralPedido,
    MarcaPlanoPendente,
    AtualizaPlano,
    // Steps whose arguments, loop or work belong to the trigger's owner.
    TotalServicos,
    CalculeTotaisPlano,
    GeraParcelas,
    PrecoDetalhesPorItem,
    PrecoPorItem,
    AtualizaPlanoLeitura,
    MudancaPlano,
    Reprecificacao,
    PromocoesQuantidade,
    Renumera,
    IniciaItem,
    CancelaTinta,
    CancelaItem,
    RateiaFrete,
    AcertaCamposDesconto,
};

enum class TGatilhoCalculo {
    CampoItemQuantidade,
    CampoItemPreco,
    CampoItemServicos,
    ConfirmaGra,
    FormKeyDown,
    gd_ItemExit,
    CriaNovoItem,
    AtualizaTodosPrecos,
    TrocaTabela,
    DoMudouPlano,
    cb_CodCliExit,
    ed_FreteExit,
    ck_FreteManualClick,
    DescontoCabecalho,
    CamposPlano,
    DoCancelaItem,
    ServicosAdicionais,
    btnCopiaClick,
    BtnSugProClick,
    FicharioChange,
    LePedido,
    GravaOrcamento,
};

// The owner's answer a step waits for, asked once per run, when the line reaches the first step that waits for
// it; Sempre runs the step whenever the line runs.
enum class TCondicaoPasso {
    Sempre,
    // The entry, number or value of the installments typed changed (and the entry was kept).
    CampoDoPlanoMudou,
    // The freight typed was accepted; it changed what the plan takes.
    FreteAceito,
    FreteReplaneja,
    // The header discount or surcharge kept; its plan calculated; the installments no longer make the total.
    DescontoAceito,
    PlanoCalculado,
    ParcelasDiferem,
    // The item cancelled is part of a tint; the cancellation itself; the totals after it.
    ItemDeTinta,
    CancelamentoDoItem,
    TotaisDoCancelamento,
    // The item just placed takes a lot; the items are in the grid (the line's last part).
    ItemComLote,
    ItensNaGrade,
    // The quantity changed is a pre-sale's.
    ItemDaPreVenda,
    // The parts of the load: a new DAV, the plan of the DAV loaded, the repricing, the end.
    LeituraNovo,
    LeituraPlano,
    Reprecifica,
    LeituraFim,
    // The save: suggestions were added; the suggestions are done; the services have changes to write.
    SugestaoIncluida,
    AposSugestoes,
    ServicosPendentes,
};

// A step of a trigger's line: the step, the answer it waits for, and whether the owner runs it.
struct TPassoCadeia {
    TPassoCalculo Passo;
    TCondicaoPasso Se = TCondicaoPasso::Sempre;
    bool DoDono = false;

    constexpr TPassoCadeia(TPassoCalculo pPasso) : Passo(pPasso), DoDono(pPasso >= TPassoCalculo::TotalServicos) {}
};

// The steps of a trigger, in their order.
std::span<const TPassoCadeia> PassosCalculo(TGatilhoCalculo pGatilho);

// Name of a step as the code calls it.
const char* NomePasso(TPassoCalculo pPasso);
