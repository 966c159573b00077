/*
 * Builds the external-requests file in a fixed sequence: check the parameters, turn day, month and
 * year into a date range, create the writer, fill registers W1 to W4, save. The steps pass data on
 * through members: DefinePeriodo sets the two dates that the W4 query reads, and the Carrega
 * methods write into FPAF, so they can't run before GeraArquivo has created it. A failure gains
 * its register's suffix in Registro and the general heading in GeraArquivo.
 */
#include "fiscal/paf/services/arquivos/KVUServicoArquivoRE.h"

#include "fiscal/paf/components/KVUKorvelACBrUtilPAF.h"
#include "fiscal/paf/registers/ACBrPAF.h"
#include "fiscal/paf/services/KVUDesenvolvedorPAF.h"
#include "fiscal/paf/services/KVUFabricaPAFDAO.h"
#include "fiscal/paf/services/arquivos/KVUEstabelecimentoPAF.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TrimView.h"
#include "shared/enums/KVUEnumeradores.h"

namespace {

// Runs one register step; a failure comes out as its cause and the register's suffix.
template <class F> void Registro(const char* pSufixo, F pPasso) {
    // For an unknown branch, "Filial não localizada." leaves here as "Filial não localizada.
    // [Registro W1]".
    try {
        pPasso();
    } catch (const std::exception& e) {
        throw Exception(std::string(e.what()) + pSufixo);
    }
}

} // namespace

TServicoArquivoRE::TServicoArquivoRE(TConexaoMiddlewareBancoDAO* In_DBMiddleware,
                                     const TIniGuardaLocal* In_CfgDBMiddleware, TConexaoLojaneBancoDAO* In_DBLojane,
                                     const TCfgBancodeDados* In_CfgDBLojane)
    : TServicoPAF(In_DBMiddleware, In_CfgDBMiddleware, In_DBLojane, In_CfgDBLojane) {}

TServicoArquivoRE::~TServicoArquivoRE() = default;

void TServicoArquivoRE::GeraArquivo(const std::string& pNomeArquivo) {
    try {
        // Must come before DefinePeriodo, which converts Ano without testing it for blank.
        ValidaParametros();
        DefinePeriodo();
        // Each call replaces the writer, so W4 lines from an earlier call on the same object don't
        // pile up.
        FPAF = TKorvelACBrHelperPAF::ACBrPAFNew(DesenvCNPJ, DesenvIE, DesenvIM, DesenvNome, DesenvUF, FiscoraNome,
                                                FiscoraVersao, FiscoraLaudo);
        Registro(" [Registro W1]", [&] { CarregaRegistroW1(); });
        Registro(" [Registro W2]", [&] { CarregaRegistroW2(); });
        Registro(" [Registro W3]", [&] { CarregaRegistroW3(); });
        Registro(" [Registro W4]", [&] { CarregaRegistroW4(); });
        // Saving comes last, so a failure in an earlier step leaves no file.
        FPAF->SaveToFile_W(pNomeArquivo);
    } catch (const std::exception& e) {
        throw Exception(std::string("Erro ao gerar Arquivo de Requisições Externas: \r\n") + e.what());
    }
}

std::string TServicoArquivoRE::NomeArquivo() const {
    // In this format mm is the month and nn the minutes.
    return "ARQRE_" + FormatDateTime("ddmmyyyyhhnnss", FRelogio()) + ".txt";
}

void TServicoArquivoRE::ValidaParametros() const {
    if (IsBlank(Filial))
        throw Exception("Filial não informada.");
    if (IsBlank(FiscoraNome))
        throw Exception("Nome do PAF-ECF não informado");
    if (IsBlank(FiscoraVersao))
        throw Exception("Versão do PAF-ECF não informado");
    if (IsBlank(FiscoraLaudo))
        throw Exception("Laudo do PAF-ECF não informado");
    // The accepted forms are day with month and year, month with year, or year alone. Day 05 and
    // year 2016 without a month stop here, and month 02 alone stops at the next check. Whatever
    // passes all three checks has a year.
    if (!IsBlank(Dia) && (IsBlank(Mes) || IsBlank(Ano)))
        throw Exception("Mês e/ou Ano não informados");
    if (!IsBlank(Mes) && IsBlank(Ano))
        throw Exception("Ano não informado");
    if (IsBlank(Dia) && IsBlank(Mes) && IsBlank(Ano))
        throw Exception("Período não informado");
}

void TServicoArquivoRE::DefinePeriodo() {
    try {
        const int ano = StrToInt(Trim(Ano));
        const bool comMes = !IsBlank(Mes);
        const bool comDia = !IsBlank(Dia);
        // Missing parts widen the range: 02/2016 runs from 1 to 29 February, and 2016 alone from 1
        // January to 31 December.
        const int mesInicial = comMes ? StrToInt(Trim(Mes)) : 1;
        const int mesFinal = comMes ? mesInicial : 12;
        const int diaInicial = comDia ? StrToInt(Trim(Dia)) : 1;
        const int diaFinal = comDia ? diaInicial : comMes ? DaysInAMonth(ano, mesInicial) : 31;
        // An impossible date such as 31/04/2016 raises here. Both values are midnights, so
        // FDataFinal marks the start of the last day, and the query that receives it has to cover
        // that whole day.
        FDataInicial = EncodeDate(ano, mesInicial, diaInicial);
        FDataFinal = EncodeDate(ano, mesFinal, diaFinal);
    } catch (const std::exception& e) {
        throw Exception(std::string("Erro ao definir Data Inicial: ") + e.what());
    }
}

void TServicoArquivoRE::CarregaRegistroW1() {
    PreencheEstabelecimento(FPAF->PAF_W().RegistroW1(), *DBLojane(), Filial, "Filial não localizada.");
}

void TServicoArquivoRE::CarregaRegistroW2() {
    TRegistroW2& w2 = FPAF->PAF_W().RegistroW2();
    w2.UF = DesenvUF;
    w2.CNPJ = DesenvCNPJ;
    w2.IE = DesenvIE;
    w2.IM = DesenvIM;
    w2.RAZAOSOCIAL = DesenvNome;
    // The default developer data is built only if some field is empty. Each field is then replaced
    // by itself, so a given company name can stand beside a default CNPJ.
    if (w2.UF.empty() || w2.CNPJ.empty() || w2.IE.empty() || w2.IM.empty() || w2.RAZAOSOCIAL.empty()) {
        const TDesenvolvedorPAF padrao;
        if (w2.UF.empty())
            w2.UF = padrao.UF;
        if (w2.CNPJ.empty())
            w2.CNPJ = padrao.CNPJ;
        if (w2.IE.empty())
            w2.IE = padrao.IE;
        if (w2.IM.empty())
            w2.IM = padrao.IM;
        if (w2.RAZAOSOCIAL.empty())
            w2.RAZAOSOCIAL = padrao.RazaoSocial;
    }
}

void TServicoArquivoRE::CarregaRegistroW3() {
    TRegistroW3& w3 = FPAF->PAF_W().RegistroW3();
    w3.LAUDO = FiscoraLaudo;
    w3.NOME = FiscoraNome;
    w3.VERSAO = FiscoraVersao;
}

void TServicoArquivoRE::CarregaRegistroW4() {
    auto dao = TFabricaPAFDAO::GetArquivoREDAO(DBLojane());
    const auto lista = dao->LoadListRequisicaoExterna(Filial, FDataInicial, FDataFinal);
    TRegistroW4List& w4 = FPAF->PAF_W().RegistroW4();
    // An empty list is valid and leaves the file without W4 lines.
    for (const auto& req : *lista) {
        TRegistroW4& r = w4.New();
        r.ORIGEMDARE = TEnum::OrigemRequisicaoExternaDesc(req->Origem);
        r.STATUSDARE = TEnum::StatusRequisicaoExternaToStr(req->Status);
        // Plain digits are enough here, as the padding comes with the writing: request 7 appears
        // in the file as 000000007.
        r.CRE = std::to_string(req->Codigo);
        r.DAV = req->DAV;
        r.PREVENDA = req->PreVenda;
        r.CCF = req->CCF;
        r.VALORTOTALDARE = req->ValorTotal;
        r.NUMEROFABRICACAO = req->ECFNumeroFabricacao;
    }
}
