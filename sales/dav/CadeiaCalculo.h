#pragma once

#include <span>

// The DAV is never recomputed as a whole: each change runs a fixed sequence of steps, listed here per trigger.

enum class TPassoCalculo {
    CalculaCalcFields,
    AtualizaPreco,
    CalculaImpostos,
    CalculeTotal,
    CalculeFrete,
    CalculaPlano,
    GravaDavPreVenda,
    TotalGeralPedido,
    MarcaPlanoPendente,
    AtualizaPlano,
    // Steps whose arguments or loop belong to the trigger's owner.
    TotalServicos,
    CalculeTotaisPlano,
    GeraParcelas,
    PrecoDetalhesPorItem,
    PrecoPorItem,
    AtualizaPlanoLeitura,
    MudancaPlano,
    Reprecificacao,
    PromocoesQuantidade,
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

// The steps of a trigger, in their order.
std::span<const TPassoCalculo> PassosCalculo(TGatilhoCalculo pGatilho);

// Name of a step as the code calls it.
const char* NomePasso(TPassoCalculo pPasso);
