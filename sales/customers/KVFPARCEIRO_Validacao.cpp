// The customer save's checks: the customer row and every page, the defaults it completes, the error and warning
// lists and the questions the data raise, in the order the save runs them.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVUBuscaCep.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVULayout.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/Sessao.h"
#include "shared/dao/KVUFabricaParamCfgSistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// Line feed, then carriage return: the separator of the error and warning lists.
constexpr const char* kSeparador = "\n\r";

// The save's messages; "%s" marks where a value goes.
constexpr struct {
    int Id;
    const char* Texto;
} kMensagens[] = {
    {1, "Não é possível alterar parceiros."},
    {2, "O Dia Fixo para Vencimento dever estar entre 1 e 31."},
    {3, "Preencha um Portador em Conta Corrente/Limites da C/C."},
    {4, "Preencha o dia da semana ou o dia do mês para a data de vencimento de faturamento."},
    {5, "Dia fixo de vencimento deve ser preenchido com um valor válido (entre 1 e 31)."},
    {6, "Preencha Código Alternativo Único"},
    {7, "Preencha o campo \"Revenda/Consumidor Final\""},
    {8, "Informe uma \"Inscrição Estadual\" válida para \"Revenda\""},
    {9, "Tipo de documento para \"Revenda\" deve ser \"IE (Inscrição Estadual)\""},
    {10, "O campo \"Tipo de Desconto/Acréscimo\" deve ser preenchido quando \"% Desconto/Acréscimo\" for informado"},
    {11, "O campo \"Quantidade máxima de bônus\" deve ser \"superior a ZERO\" ou \"vazio\"!"},
    {12, "O campo \"Quantidade máxima de bônus\" deve ser igual ou superior ao saldo atual de \"%s\"!"},
    {13, "Confirma gravar cadastro sem campo \"E-mail\" informado?"},
    {14, "Preencha o campo \"E-mail\" do Parceiro na aba \"Endereços\"."},
    {15, "Confirma gravar cadastro sem campo \"Celular\" informado?"},
    {16, "Preencha o campo \"Celular\" do Parceiro na aba \"Endereços\"."},
    {17, "Preencha o Nome do Parceiro."},
    {18, "Preencha a \"Razão Social\" do Parceiro."},
    {19, "Preencha o Tipo de pessoa."},
    {20, "Preencha o Sobrenome do Parceiro."},
    {21, "Preencha o \"Nome Fantasia\" do Parceiro."},
    {22, "Preencha o \"Nome/Sobrenome\" do Parceiro."},
    {23, "O campo Incrição Estadual deve-se preencher somente com números ou Isento."},
    {24, "O código alternativo único digitado já é utilizado por outro parceiro."},
    {25, "Número de Identificação informado é inválido! Aceitar com erro?"},
    {26, "Preencha a Identificação do parceiro."},
    {27, "Preencha o País do parceiro."},
    {28, "Preencha o código do cônjuge."},
    {29, "Preencha a filial do cônjuge."},
    {30, "O vinculo não pode ser encontrado!"},
    {31, "O Fiador não pode ser encontrado!"},
    {32, "O Fiador não pode ser o próprio parceiro!"},
    {33, "O vinculo não pode ser o próprio parceiro!"},
    {34, "A forma de faturamento agrupado só pode ser utilizada pra clientes com vínculo!"},
    {35, "Email do Contato inválido!"},
    {36, "Email do Contato Adicional inválido!"},
    {37, "Não é permitido marcar Retira Produto em parentes de pessoa física."},
    {38, "Preencha o Endereço do parceiro!"},
    {39, "Endereço \"%s\" inválido! Informe, no mínimo, 2 caracteres."},
    {40, "Informe 3 digitos numéricos em código do logradouro."},
    {41, "Preencha o País no Endereço do parceiro."},
    {42, "Bairro informado deve estar obrigatoriamente cadastrado para a cidade informada!"},
    {43, "Bairro informado não cadastrado para o município!"},
    {44, "O endereço %s está marcado como %s. Deseja corrigir?"},
    {45, "Campo observação possui %s caracteres. O limite é 4000!"},
    {46, "Campo \"Observações de Fornecedor\" possui %s caracteres. O limite é 4000!"},
    {47, "Informe a data inicial da prospecção!"},
    {48, "Informe o usuário responsável pela prospecção!"},
    {49, "A data de prospecção inicial não pode ser maior que a final!"},
    {50, "Endereço %s está com CNPJ/MF repetido."},
    {51, "Informe a descrição do endereço!"},
    {52, "Inscrição Estadual para endereço %s: %s"},
    {53, "Informe o Tipo de Documentação"},
    {54, "Tipo de Endereço %s não permitido para Pessoa Física"},
    {55, "Tipo de Endereço %s não permitido para Pessoa Jurídica"},
    {56, "Tipo de Endereço %s não aceita duplicidade"},
    {57, "Informe o %s!"},
    {58, "Parceiro não pode deixar de ser %s\n\r pois já foi movimentado!"},
    {59, "As Placas para os veículos devem estar preenchidas!"},
    {60, "Placa %s está duplicada na lista de veículos"},
    {61, "Preencha o valor em \"quantidade comprada até\", com valor positivo."},
    {62, "Preencha o valor em \"Bônus\", com valor positivo."},
    {63, "Existem endereços preferenciais sem endereço definido"},
    {64, "Existem filiais duplicadas na lista de endereços preferenciais"},
    {65, "Existem acordos comerciais sem um valor mínimo definido para a venda"},
    {66, "Existem acordos comerciais tipo de acordo definido"},
    {67, "Existem acordos comerciais sem um valor ou percentual definido"},
    {68, "Os seguintes campos, apesar de não obrigatórios, são importantes.\n\rConfirma a gravação mesmo assim?\n\r%s"},
    {69, "É necessário informar o tipo da entidade."},
    {70, "É necessário informar se a entidade é isenta de impostos."},
    {71, "%s"},
    {72, "Número de Identificação inválido. Verifique!"},
    {73, "A Identificação informado para o parceiro já foi utilizado."},
    {74, "O CPF informado para o cônjuge do parceiro já foi utilizado."},
    {75, "Número de documento informado é inválido!"},
    {76, "Endereço(s) com CNPJ inválido(s):\n\r%s"},
    {77, "Endereço(s) com CNPJ inválido(s):\n\r%s\n\rAceitar com erro?"},
    {78, "Em Financeiro/ Contas Bancárias deve-se informar o seguintes campos: \n\r%s"},
    {79, "%s"},
};

// The ten relations' captions, in the order of kLetrasRelacoes.
constexpr const char* kRelacoes[] = {"Fornecedor",           "Produtor",      "Transportador",
                                     "Indicador de Vendas",  "Representante", "Técnico Próprio",
                                     "Técnico Terceirizado", "Motorista",     "Cliente Transportadora",
                                     "Administ. de Cartões"};

std::string T(TDataSet& d, const char* pCampo) {
    TField* f = d.FindField(pCampo);
    return f ? f->AsString() : std::string();
}

bool Vazio(TDataSet& d, const char* pCampo) {
    return Trim(T(d, pCampo)).empty();
}

bool Nulo(TDataSet& d, const char* pCampo) {
    TField* f = d.FindField(pCampo);
    return !f || f->IsNull();
}

void Posta(TDataSet& d) {
    if (d.Active() && IsEditing(d))
        d.Post();
}

void PadraoSeNulo(TDataSet& d, const char* pCampo, const std::string& pValor) {
    TField* f = d.FindField(pCampo);
    if (f && (f->IsNull() || Trim(f->AsString()).empty())) {
        EnsureEditing(d);
        f->SetAsString(pValor);
    }
}

bool SoZeros(const std::string& pTexto) {
    return !pTexto.empty() && pTexto.find_first_not_of('0') == std::string::npos;
}

} // namespace

std::string TfrmParceiro::MensagemGravacao(int pId, std::initializer_list<std::string> pValores) {
    std::string texto;
    for (const auto& m : kMensagens)
        if (m.Id == pId)
            texto = m.Texto;
    auto valor = pValores.begin();
    for (size_t pos = texto.find("%s"); pos != std::string::npos && valor != pValores.end();
         pos = texto.find("%s", pos)) {
        texto.replace(pos, 2, *valor);
        pos += valor->size();
        ++valor;
    }
    return texto;
}

bool TfrmParceiro::TemVinculo() {
    return !Vazio(dm.Clientes, "FILVIN") && !Vazio(dm.Clientes, "CODVIN");
}

void TfrmParceiro::AcumulaCampoConfiguravel(TEstadoGravacao& e, const std::string& pNivel, const std::string& pRotulo) {
    if (pNivel == "T")
        e.Erros += std::string(kSeparador) + "Preencha " + pRotulo + " do Parceiro.";
    else if (pNivel == "D")
        e.Avisos += std::string(kSeparador) + "O campo " + pRotulo + " não foi preenchido.";
}

void TfrmParceiro::Erro(TEstadoGravacao& e, const std::string& pTexto, int pPagina) {
    e.Erros += kSeparador + pTexto;
    if (pPagina >= 0)
        e.Pagina = pPagina;
}

void TfrmParceiro::OKBtnClick() {
    if (!Sessao().Permitido(Permissao::CadastroParceiros)) {
        Mensagem("Usuário sem a permissão 001 - Cadastrar Cliente.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    KorvelBuscaCep->SetCep(DBCODCEPCli);
    KorvelBuscaCep->SetCodLog(DBCODLOGCli);
    KorvelBuscaCep->SetEndereco(DBENDERECli);
    KorvelBuscaCep->SetComplemento(DBCOMPLECli);
    KorvelBuscaCep->SetBairro(DBBAIRROCli);
    // a pending exit handler runs first
    if (QWidget* foco = focusWidget(); foco && foco != OKBtn) {
        focusNextChild();
        foco->clearFocus();
    }
    if (GravaParceiro()) {
        AjustaModoEdicao(false);
        DocumentoValidado.clear();
    }
}

// 1-8.
bool TfrmParceiro::ValidaInicio(TEstadoGravacao& e) {
    TDbDataSet& c = dm.Clientes;
    // 1.
    Posta(dm.Enderecos);
    // 2.
    std::string portadores;
    {
        const std::string filtro = dm.qr_limxfil.Filter();
        const bool filtrado = dm.qr_limxfil.Filtered();
        dm.qr_limxfil.SetFiltered(false);
        try {
            portadores = ValidaPortadoresFilial();
        } catch (...) {
            dm.qr_limxfil.SetFilter(filtro);
            dm.qr_limxfil.SetFiltered(filtrado);
            throw;
        }
        dm.qr_limxfil.SetFilter(filtro);
        dm.qr_limxfil.SetFiltered(filtrado);
    }
    if (!portadores.empty()) {
        Mensagem(portadores, "Aviso", TTipoMensagem::Aviso);
        return false;
    }
    // 4.
    if (c.Modified() || c.UpdatesPending() || c.State() == dsInsert) {
        dm.qr_IED.Close();
        dm.qr_IED.Open();
        const bool proibido = !dm.qr_IED.IsEmpty() && dm.qr_IED.FieldByName("ALTERA").AsString() == "F";
        dm.qr_IED.Close();
        if (proibido) {
            Mensagem(MensagemGravacao(1), "Aviso", TTipoMensagem::Erro);
            return false;
        }
    }
    // 5.
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, const char*>>{{"CODSEX", "0"},
                                                                                                 {"ESTCIV", "0"},
                                                                                                 {"PP_FLG", "F"},
                                                                                                 {"ATUCUS", "T"},
                                                                                                 {"PEDELE", "F"},
                                                                                                 {"USAREF", "F"},
                                                                                                 {"REGESP", "F"},
                                                                                                 {"DENEGA", "1"}})
        PadraoSeNulo(c, campo, valor);
    EnsureEditing(c);
    if (T(c, "NAODIV") != "T" && !Nulo(c, "LIMCHE"))
        c.FieldByName("LIMCHE").Clear();
    const std::string pais = DBCODPAI->Value();
    c.FieldByName("ESTRAN").SetAsString(!pais.empty() && pais != "1058" ? "T" : "F");
    if (!cBoxRelacoes[0]->isChecked() && !Nulo(c, "OBSFOR"))
        c.FieldByName("OBSFOR").Clear();
    // 6.
    if (dm.qrlim.Active())
        for (dm.qrlim.First(); !dm.qrlim.Eof(); dm.qrlim.Next()) {
            PadraoSeNulo(dm.qrlim, "CARENC", "0");
            PadraoSeNulo(dm.qrlim, "DESCON", "0");
            Posta(dm.qrlim);
            if (!Nulo(dm.qrlim, "DIAFIX")) {
                const int dia = dm.qrlim.FieldByName("DIAFIX").AsInteger();
                if (dia < 1 || dia >= 32)
                    Erro(e, MensagemGravacao(2), pgContaCorrente);
            }
            if (Nulo(dm.qrlim, "TIPCOB"))
                Erro(e, MensagemGravacao(3), pgContaCorrente);
        }
    // 7.
    if (dm.qrdxc.Active())
        for (dm.qrdxc.First(); !dm.qrdxc.Eof(); dm.qrdxc.Next()) {
            if (dm.qrdxc.FieldByName("DIASEM").AsInteger() == 0 && dm.qrdxc.FieldByName("DIAMES").AsInteger() == 0)
                Erro(e, MensagemGravacao(4), pgContaCorrente);
            if (!Nulo(dm.qrdxc, "DIAFIX")) {
                const int dia = dm.qrdxc.FieldByName("DIAFIX").AsInteger();
                if (dia < 1 || dia > 31)
                    Erro(e, MensagemGravacao(5), pgContaCorrente);
            }
        }
    // 8.
    if (FDocumento.Cfg("CLICODEXT") == "T" && !Vazio(c, "INSEST") && Vazio(c, "CODEXT"))
        Erro(e, MensagemGravacao(6), pgIdentificacao);
    return true;
}

// 9-11.
void TfrmParceiro::ValidaFinanceiro(TEstadoGravacao& e) {
    TDbDataSet& c = dm.Clientes;
    const std::string insest = Trim(T(c, "INSEST"));
    const bool isento = UpperCase(insest) == "ISENTO";
    // 9.
    if (Nulo(c, "ISENTO") || Vazio(c, "ISENTO")) {
        if (T(c, "TIPDOC") == "IE" && !insest.empty() && !isento)
            Erro(e, MensagemGravacao(7), pgFinanceiro);
        else {
            c.FieldByName("ISENTO").SetAsString("T");
            e.IsentoPadrao = true;
        }
    } else if (T(c, "ISENTO") == "F" && T(c, "ESTRAN") == "F") {
        TDbQuery q(&dm.Conexao());
        q.SQL().Add("SELECT CLIREVSEMIE FROM KV_CFG");
        q.Open();
        const bool semIE = !q.IsEmpty() && q.FieldByName("CLIREVSEMIE").AsString() == "T";
        if ((insest.empty() || isento) && !semIE)
            Erro(e, MensagemGravacao(8), pgIdentificacao);
        if (T(c, "TIPDOC") != "IE" && !semIE)
            Erro(e, MensagemGravacao(9), pgIdentificacao);
    }
    // 10.
    if (!Nulo(c, "DESCON") && c.FieldByName("DESCON").AsFloat() != 0 && Vazio(c, "TIPDES"))
        Erro(e, MensagemGravacao(10), pgFinanceiro);
    // 11.
    if (Nulo(c, "MAXBON"))
        return;
    const double maximo = c.FieldByName("MAXBON").AsFloat();
    if (maximo <= 0)
        Erro(e, MensagemGravacao(11), pgFinanceiro);
    TDbQuery q(&dm.Conexao());
    q.SQL().Add("SELECT NVL(SUM(B.VLRLAN), 0) AS SALDO FROM KV_BON B CROSS JOIN KV_CFG G");
    q.SQL().Add(" WHERE B.FILCLI = :FILCLI AND B.CODCLI = :CODCLI AND B.DATRES IS NULL");
    q.SQL().Add("   AND TRUNC(B.DATOPE) + NVL(G.DIAS_BONUS, 0) >= TRUNC(Agora())");
    q.SQL().Add("   AND B.DATOPE >= NVL(G.DATA_BONUS, TO_DATE('01/01/1900', 'DD/MM/YYYY'))");
    q.ParamByName("FILCLI").SetAsString(T(c, "FILCLI"));
    q.ParamByName("CODCLI").SetAsString(T(c, "CODCLI"));
    q.Open();
    const double saldo = q.IsEmpty() ? 0 : q.FieldByName("SALDO").AsFloat();
    if (maximo < saldo && saldo > 0)
        Erro(e, MensagemGravacao(12, {FormatFloat("###,###,###,##0.00", saldo)}), pgFinanceiro);
}

// 12-24.
void TfrmParceiro::ValidaPessoa(TEstadoGravacao& e) {
    TDbDataSet& c = dm.Clientes;
    const int tipo = TipoPessoa();
    // 12.
    if (tipo == 0 && dm.SPC.Active() && dm.SPC.RecordCount() + (IsEditing(dm.SPC) ? 1 : 0) > 0) {
        const auto obrigacao = [&](const char* pParametro, const char* pCampo, int pPergunta, int pErro) {
            if (!Vazio(dm.SPC, pCampo))
                return;
            const auto p =
                TFabricaParamCfgSistema::GetParametroNum(dm.Conexao(), pParametro, Sessao().FilialAtual, "", "", "");
            const double nivel = p ? p->Valor.ToDouble() : 0;
            if (nivel == 1 &&
                ExibeMensagem(MensagemGravacao(pPergunta), "Confirmação de Cadastro", TTipoMensagem::SimNao) != idYes)
                throw EAbort("");
            if (nivel == 2)
                Erro(e, MensagemGravacao(pErro), pgEnderecos);
        };
        obrigacao("OBRIG_EMAIL", "E_MAIL", 13, 14);
        obrigacao("OBRIG_CELULAR", "NUMCEL", 15, 16);
        for (const char* campo : {"CONSPC", "CON_TC", "CON_LT", "CON_LR", "TEM_TC", "TEM_CC", "CARLOJ", "TEMAUT"})
            PadraoSeNulo(dm.SPC, campo, "F");
        PadraoSeNulo(dm.SPC, "TIPRES", "5");
    }
    // 13.
    const bool unido = FDocumento.Cfg("UNE_NOME_SOBRENOME") == "T";
    const std::string nome = Trim(DBNOMCLI->text().toStdString()), sobrenome = Trim(DBULTNOM->text().toStdString());
    if ((!unido || tipo != 0) && nome.empty())
        Erro(e, MensagemGravacao(tipo < 1 ? 17 : 18), pgIdentificacao);
    if (Vazio(c, "FLGTIP"))
        Erro(e, MensagemGravacao(19), pgIdentificacao);
    if ((!unido || tipo != 0) && sobrenome.empty())
        Erro(e, MensagemGravacao(tipo < 1 ? 20 : 21), pgIdentificacao);
    if (unido && tipo == 0 && nome.empty())
        Erro(e, MensagemGravacao(22), pgIdentificacao);
    // 14.
    const std::string inscricao = Trim(DBINSEST->text().toStdString());
    if (EditDoc->currentIndex() == 0 && !inscricao.empty() && !SoNumeros(inscricao) && UpperCase(inscricao) != "ISENTO")
        Erro(e, MensagemGravacao(23), pgIdentificacao);
    // 15.
    const std::string codext = Trim(T(c, "CODEXT"));
    if (!codext.empty()) {
        TDbQuery q(&dm.Conexao());
        q.SQL().Add("SELECT 1 AS ACHOU FROM KV_CLI WHERE CODEXT = :CODEXT AND FILCLI || CODCLI <> :CHAVE");
        q.ParamByName("CODEXT").SetAsString(codext);
        q.ParamByName("CHAVE").SetAsString(T(c, "FILCLI") + T(c, "CODCLI"));
        q.Open();
        if (!q.IsEmpty()) {
            Mensagem(MensagemGravacao(24), "Erro", TTipoMensagem::Erro);
            c.FieldByName("CODEXT").Clear();
            throw EAbort("");
        }
    } else if (!Nulo(c, "CODEXT"))
        c.FieldByName("CODEXT").Clear();
    // 16.
    const std::string documento = Trim(DBNUMDOC->text().toStdString());
    if (T(c, "ESTRAN") == "T") {
        if (!documento.empty() && (Length(documento) < 5 || Length(documento) > 20))
            e.AvisoDocumento = MensagemGravacao(25);
    } else if (!TemVinculo()) {
        if (tipo == 0 && Length(documento) == 11)
            e.AvisoDocumento = ConsisteCPF(documento);
        else if (tipo <= 0)
            e.AvisoDocumento = MensagemGravacao(25);
        else if (Length(documento) == 14)
            e.AvisoDocumento = ConsisteCNPJ(documento);
        else
            e.AvisoDocumento = MensagemGravacao(25);
    }
    // 17-18.
    if (documento.empty() && FDocumento.Cfg("USADOC") == "T" && !TemVinculo() && !cbProspeccao->isChecked())
        Erro(e, MensagemGravacao(26), pgIdentificacao);
    if (Vazio(c, "CODPAI") && DBCODPAI->Value().empty())
        Erro(e, MensagemGravacao(27), pgIdentificacao);
    // 19.
    if (T(c, "FLGTIP") != "2") {
        if (!Nulo(c, "DETTIP"))
            c.FieldByName("DETTIP").Clear();
        c.FieldByName("ENTISE").SetAsString("F");
    } else if (DBDETTIP->Value() != "E")
        c.FieldByName("ENTISE").SetAsString("F");
    // 20.
    if (tipo == 0) {
        if (!Vazio(c, "FILCON") && Vazio(c, "CODCON"))
            Erro(e, MensagemGravacao(28), pgParentes);
        if (Vazio(c, "FILCON") && !Vazio(c, "CODCON"))
            Erro(e, MensagemGravacao(29), pgParentes);
    }
    // 21-24: the linked partner and the guarantor must exist and be others.
    const auto nomeDe = [&](TDbDataSet& pDados, const char* pFil, const char* pCod) {
        pDados.Close();
        pDados.ParamByName("FILCLI").SetAsString(T(c, pFil));
        pDados.ParamByName("CODCLI").SetAsString(T(c, pCod));
        pDados.Open();
        return pDados.IsEmpty() ? std::string() : Trim(pDados.FieldByName("NOMCLI").AsString());
    };
    const bool vinculo = !Vazio(c, "FILVIN") || !Vazio(c, "CODVIN");
    if (vinculo && nomeDe(dm.Parceiros, "FILVIN", "CODVIN").empty())
        Erro(e, MensagemGravacao(30), pgFinanceiro);
    if (!Vazio(c, "FILFIA") || !Vazio(c, "CODFIA")) {
        if (nomeDe(dm.qrFiador, "FILFIA", "CODFIA").empty())
            Erro(e, MensagemGravacao(31), pgFinanceiro);
        else if (T(c, "FILFIA") == T(c, "FILCLI") && T(c, "CODFIA") == T(c, "CODCLI"))
            Erro(e, MensagemGravacao(32), pgFinanceiro);
    }
    if (T(c, "FILVIN") == T(c, "FILCLI") && T(c, "CODVIN") == T(c, "CODCLI"))
        Erro(e, MensagemGravacao(33), pgFinanceiro);
    if (!vinculo && T(c, "GLOBAL") == "G")
        Erro(e, MensagemGravacao(34), pgFinanceiro);
}

// 25, the partner's own fields.
void TfrmParceiro::ValidaConfiguraveis(TEstadoGravacao& e) {
    TDbDataSet& c = dm.Clientes;
    const bool fisica = TipoPessoa() == 0;
    const auto nivel = [this](const char* pChave) { return FDocumento.Cfg(pChave); };
    const auto soma = [&](const char* pChave, const std::string& pRotulo) {
        AcumulaCampoConfiguravel(e, nivel(pChave), pRotulo);
    };
    if (fisica && c.FieldByName("CODSEX").AsInteger() == 0)
        soma("CLI_CODSEX", "Sexo");
    if (fisica && c.FieldByName("ESTCIV").AsInteger() == 0)
        soma("CLI_ESTCIV", "Estado Civil");
    for (const auto& [categoria, chave, rotulo] :
         std::initializer_list<std::tuple<const char*, const char*, const char*>>{{"CATEG1", "CLI_CATEG1", "CATEG1"},
                                                                                  {"CATEG2", "CLI_CATEG2", "CATEG2"},
                                                                                  {"CATEG3", "CLI_CATEG3", "CATEG3"}})
        if (c.FieldByName(categoria).AsInteger() == 0)
            soma(chave, FDocumento.Cfg(rotulo));
    if (fisica && Nulo(c, "DATNAS"))
        soma("CLI_DATNAS", "Data de Nascimento");
    const int estciv = c.FieldByName("ESTCIV").AsInteger();
    if (fisica && (estciv == 2 || estciv == 5)) {
        if (Vazio(c, "DOCCON"))
            soma("CLI_DOCCON", "Doc. do Conjuge");
        if (Nulo(c, "NASCON"))
            soma("CLI_NASCON", "Nascimento do Conjuge");
    }
    if (!gbConjuge->isHidden()) {
        if (Vazio(c, "CONJUG"))
            soma("CLI_CONJUG", fisica ? "Nome do Conjuge" : "Nome do Contato");
        for (const auto& [campo, rotulo] :
             std::initializer_list<std::pair<const char*, const char*>>{{"SEXCON", "Sexo do Contato"},
                                                                        {"DDTCON", "DDD do Contato"},
                                                                        {"TELCON", "Telefone do Contato"},
                                                                        {"E_MCON", "Email do Contato"}})
            if (Vazio(c, campo))
                soma("CLI_CONTAT", rotulo);
        if (!Vazio(c, "E_MCON") && T(c, "E_MCON").find('@') == std::string::npos)
            Erro(e, MensagemGravacao(35), pgParentes);
    }
    TDbDataSet& p = dm.Parentes;
    if (p.Active() && (IsEditing(p) || !p.IsEmpty()))
        for (const auto& [campo, rotulo] :
             std::initializer_list<std::pair<const char*, const char*>>{{"CONTAT", "Nome do Contato Adicional"},
                                                                        {"DDDCON", "DDD do Contato Adicional"},
                                                                        {"TELCON", "Telefone do Contato Adicional"},
                                                                        {"SEXCON", "Sexo do Contato Adicional"},
                                                                        {"E_MAIL", "Email do Contato Adicional"}})
            if (Vazio(p, campo))
                soma("CLI_CONTAT", rotulo);
    if (p.Active() && !p.IsEmpty()) {
        Posta(p);
        for (p.First(); !p.Eof(); p.Next()) {
            if (!Vazio(p, "E_MAIL") && T(p, "E_MAIL").find('@') == std::string::npos) {
                Erro(e, MensagemGravacao(36), pgParentes);
                break;
            }
            if (fisica && T(p, "RETPRO") == "T") {
                Erro(e, MensagemGravacao(37), pgParentes);
                break;
            }
        }
    }
    if (Vazio(c, "INSEST") && !cbProspeccao->isChecked() && DBCODPAI->Value() == "1058")
        soma("CLI_INSEST", "Segundo Documento");
    if (!fisica && Nulo(c, "DATNAS"))
        soma("CLI_DATNAS", "Data de Fundação");
    if (Nulo(c, "CODEXT"))
        soma("CLICODEXT", "Código Alternativo Único");
}

// 25, the addresses.
void TfrmParceiro::ValidaEnderecos(TEstadoGravacao& e) {
    TDbDataSet& en = dm.Enderecos;
    if (!en.Active() || en.IsEmpty())
        return;
    Posta(en);
    const auto aspas = [](const std::string& s) { return "\"" + s + "\""; };
    // the country list may write the name in any case ("Brasil")
    if (DBCODPAI_END->currentText().toUpper() != QStringLiteral("BRASIL")) {
        for (en.First(); !en.Eof(); en.Next())
            if (Vazio(en, "ENDERE")) {
                Fichario->setCurrentIndex(pgEnderecos);
                Mensagem(MensagemGravacao(38), "Aviso", TTipoMensagem::Aviso);
                throw EAbort("");
            }
    } else {
        std::string incompleto, semNumero, semCep, semFone;
        for (en.First(); !en.Eof(); en.Next()) {
            const std::string descricao = T(en, "DESEND");
            const bool estrangeiro = T(en, "FLGNAC") == "T";
            const bool completo = estrangeiro ? !Vazio(en, "ENDERE") && !Vazio(en, "COMPLE")
                                              : !Vazio(en, "ENDERE") && !Vazio(en, "CODIBG") && !Vazio(en, "SIGEST");
            if (!completo)
                incompleto = descricao;
            else if (Length(T(en, "ENDERE")) == 1)
                Erro(e, MensagemGravacao(39, {descricao}), pgEnderecos);
            if (Vazio(en, "NUMERO"))
                semNumero = descricao;
            bool cepValido = true;
            if (T(en, "CODPAI") == "1058")
                cepValido = KorvelBuscaCep->Executa(false, true, true);
            if (!cepValido || (!estrangeiro && (Vazio(en, "CODCEP") || Vazio(en, "CODLOG")))) {
                semCep = descricao;
                if (Length(Trim(T(en, "CODLOG"))) < 3)
                    Erro(e, MensagemGravacao(40), pgEnderecos);
            }
            if (Vazio(en, "NUMFON"))
                semFone = descricao;
            if (Vazio(en, "CODPAI")) {
                Fichario->setCurrentIndex(pgEnderecos);
                Mensagem(MensagemGravacao(41), "Aviso", TTipoMensagem::Aviso);
                throw EAbort("");
            }
        }
        // the district of the last address
        en.Last();
        if (!Vazio(en, "BAIRRO") && DBCODPAI_END->Value() == "1058" &&
            !ExisteBairro("B", T(en, "NOMCID"), T(en, "BAIRRO"), T(en, "SIGEST"))) {
            const std::string regra = FDocumento.Cfg("CLI_BAIRRO");
            if (regra == "1") {
                Mensagem(MensagemGravacao(42), "Aviso", TTipoMensagem::Aviso);
                throw EAbort("");
            }
            if (regra == "2")
                Mensagem(MensagemGravacao(43), "Aviso", TTipoMensagem::Aviso);
        }
        if (DBCODPAI_END->Value() == "1058") {
            if (!semFone.empty())
                AcumulaCampoConfiguravel(e, FDocumento.Cfg("CLI_NUMFON"), "o telefone");
            if (!incompleto.empty())
                AcumulaCampoConfiguravel(e, FDocumento.Cfg("CLI_ENDERE"), "o endereço " + aspas(incompleto));
            if (!semCep.empty()) {
                const std::string nivel = FDocumento.Cfg("CLI_CODCEP");
                if (nivel == "T")
                    AcumulaCampoConfiguravel(e, "T", "com um número válido CEP do endereço " + aspas(semCep));
                else if (nivel == "D")
                    AcumulaCampoConfiguravel(e, "D", "CEP do endereço " + aspas(semCep) + " não existe ou");
            }
            if (!semNumero.empty())
                AcumulaCampoConfiguravel(e, FDocumento.Cfg("CLI_ENDERE"), "o número do endereço " + aspas(semNumero));
        }
    }
    // the return-of-mail mark of the last address that carries one
    std::string descricao;
    int marca = 0;
    for (en.First(); !en.Eof(); en.Next())
        if (!Nulo(en, "TIPARC") && !Nulo(en, "CODARC")) {
            descricao = T(en, "DESEND");
            marca = en.FieldByName("CODARC").AsInteger();
        }
    MostraARCEndereco();
    if (!descricao.empty()) {
        TDbQuery q(&dm.Conexao());
        q.SQL().Add("SELECT DESARC FROM TD_ARC WHERE CODTAB = :CODTAB");
        q.ParamByName("CODTAB").SetAsInteger(marca);
        q.Open();
        const std::string situacao = q.IsEmpty() ? std::string() : q.FieldByName("DESARC").AsString();
        if (ExibeMensagem(MensagemGravacao(44, {descricao, situacao}), "Aviso", TTipoMensagem::SimNao) == idYes) {
            Fichario->setCurrentIndex(pgEnderecos);
            throw EAbort("");
        }
    }
    for (const char* campo : {"OBSERV", "OBSFOR"}) {
        const int tamanho = Length(Trim(T(dm.Clientes, campo)));
        if (tamanho > 4000)
            Erro(e, MensagemGravacao(std::string(campo) == "OBSERV" ? 45 : 46, {std::to_string(tamanho)}));
    }
}

// 26-30.
void TfrmParceiro::ValidaCamposLivres(TEstadoGravacao& e) {
    TDbDataSet& c = dm.Clientes;
    TDbDataSet& en = dm.Enderecos;
    // 26.
    if (cbProspeccao->isChecked()) {
        if (Nulo(c, "PP_INI"))
            Erro(e, MensagemGravacao(47), pgFinanceiro);
        if (Vazio(c, "PP_FIL") || Vazio(c, "PP_COD"))
            Erro(e, MensagemGravacao(48), pgFinanceiro);
        if (!Nulo(c, "PP_INI") && !Nulo(c, "PP_FIM") &&
            c.FieldByName("PP_FIM").AsDateTime().Val < c.FieldByName("PP_INI").AsDateTime().Val)
            Erro(e, MensagemGravacao(49), pgFinanceiro);
    } else
        for (const char* campo : {"PP_FIL", "PP_COD", "PP_INI", "PP_FIM"})
            if (!Nulo(c, campo))
                c.FieldByName(campo).Clear();
    if (!en.Active() || en.IsEmpty())
        return;
    // 27.
    std::map<std::string, int> documentos;
    for (en.First(); !en.Eof(); en.Next())
        if (!Vazio(en, "NUMDOC"))
            ++documentos[Trim(T(en, "NUMDOC"))];
    if (!DBNUMDOCEND->isHidden())
        for (en.First(); !en.Eof(); en.Next())
            if (!Vazio(en, "NUMDOC") && documentos[Trim(T(en, "NUMDOC"))] > 1)
                Erro(e, MensagemGravacao(50, {T(en, "DESEND")}), pgEnderecos);
    Posta(en);
    // 28.
    std::set<std::string> tipos;
    bool semTipoDocumento = false;
    for (en.First(); !en.Eof(); en.Next()) {
        if (!Nulo(en, "SIGNAT") && en.FieldByName("SIGNAT").AsInteger() < 0)
            continue;
        if (Nulo(en, "TIPEND") && !FDocumento.PodeAlterarParceiro()) {
            Erro(e, MensagemGravacao(51), pgEnderecos);
            break;
        }
        if (en.FieldByName("NUMEND").AsInteger() == 1 && T(c, "CODCLI") != "     0" && Nulo(en, "NUMDOC") &&
            !Vazio(c, "NUMDOC") && documentos.count(Trim(T(c, "NUMDOC"))) == 0) {
            EnsureEditing(en);
            en.FieldByName("NUMDOC").SetAsString(T(c, "NUMDOC"));
            en.Post();
            ++documentos[Trim(T(c, "NUMDOC"))];
        }
        if (!Vazio(en, "INSEST") && T(c, "TIPDOC") == "IE") {
            const std::string resposta =
                TDocumentoParceiro::ValidaInscricaoEstadual(Trim(T(en, "INSEST")), T(en, "SIGEST"));
            if (!resposta.empty())
                Erro(e, MensagemGravacao(52, {T(en, "NUMEND"), resposta}), pgEnderecos);
        }
        if (Trim(EditDoc->currentText().toStdString()).empty() && !Trim(DBINSEST->text().toStdString()).empty() &&
            !semTipoDocumento) {
            semTipoDocumento = true;
            Erro(e, MensagemGravacao(53), pgIdentificacao);
        }
        dm.BuscaEnd.Close();
        dm.BuscaEnd.ParamByName("CODTAB").SetAsInteger(en.FieldByName("TIPEND").AsInteger());
        dm.BuscaEnd.Open();
        if (dm.BuscaEnd.IsEmpty())
            continue;
        const std::string uso = T(dm.BuscaEnd, "USOEND"), descricao = T(en, "DESEND");
        if (TipoPessoa() == 0 && uso == "J")
            Erro(e, MensagemGravacao(54, {descricao}), pgEnderecos);
        if (T(c, "FLGTIP") == "1" && uso == "F")
            Erro(e, MensagemGravacao(55, {descricao}), pgEnderecos);
        if (T(dm.BuscaEnd, "DUPEND") == "F" && !tipos.insert(descricao).second)
            Erro(e, MensagemGravacao(56, {descricao}), pgEnderecos);
    }
    // 29-30.
    const auto livre = [&](TDbDataSet& pDados, const char* pLayout, std::initializer_list<const char*> pChaves) {
        bool achou = false;
        for (int i = 0; i < pDados.FieldCount(); ++i) {
            TField& f = pDados.Fields(i);
            const std::string nome = UpperCase(f.FieldName());
            if (std::find(pChaves.begin(), pChaves.end(), nome) != pChaves.end() || nome == "ATU_EM")
                continue;
            if (Trim(f.AsString()).empty() && CampoObrigatorio(dm.Conexao(), pLayout, nome)) {
                Erro(e, MensagemGravacao(57, {f.DisplayLabel()}), pgPersonalizado);
                achou = true;
            }
        }
        return achou;
    };
    const auto vazia = [](TDbDataSet& pDados, std::initializer_list<const char*> pChaves) {
        for (int i = 0; i < pDados.FieldCount(); ++i) {
            TField& f = pDados.Fields(i);
            const std::string nome = UpperCase(f.FieldName());
            if (std::find(pChaves.begin(), pChaves.end(), nome) == pChaves.end() && nome != "ATU_EM" &&
                !Trim(f.AsString()).empty())
                return false;
        }
        return true;
    };
    TDbDataSet& tp = dm.ClienteTP;
    if (tp.Active() && !tp.IsEmpty()) {
        Posta(tp);
        if (vazia(tp, {"FILCLI", "CODCLI"}))
            tp.Delete();
        else
            livre(tp, "PCLI", {"FILCLI", "CODCLI"});
    }
    // each address's row, the addresses in sequence; the first address with a required field missing ends it
    TDbDataSet& te = dm.EnderecoTP;
    if (!te.Active() || !en.Active() || en.IsEmpty())
        return;
    Posta(te);
    struct TControlesDesligados {
        TDataSet &A, &B;
        TControlesDesligados(TDataSet& pA, TDataSet& pB) : A(pA), B(pB) {
            A.DisableControls();
            B.DisableControls();
        }
        ~TControlesDesligados() {
            B.EnableControls();
            A.EnableControls();
        }
    } desligados(en, te);
    for (en.First(); !en.Eof(); en.Next()) {
        FiltraEnderecoPersonalizado();
        if (te.IsEmpty())
            continue;
        if (vazia(te, {"FILCLI", "CODCLI", "CODFIL", "NUMEND"}))
            te.Delete();
        else if (livre(te, "PEND", {"FILCLI", "CODCLI", "CODFIL", "NUMEND"}))
            break;
    }
}

// 31. A relation the partner had may go only while no table that references KV_REL holds a row of it.
void TfrmParceiro::ValidaRelacoes(TEstadoGravacao& e) {
    if (ParceiroNovo || !e.Erros.empty())
        return;
    bool removida = false;
    for (size_t i = 0; kLetrasRelacoes[i]; ++i)
        if (RelacoesCarregadas.find(kLetrasRelacoes[i]) != std::string::npos && !cBoxRelacoes[i]->isChecked())
            removida = true;
    if (!removida)
        return;
    CarregaReferenciasRelacao();
    const std::string filial = Filial(), codigo = PadLeft(Trim(T(dm.Clientes, "CODCLI")), 6);
    for (size_t i = 0; kLetrasRelacoes[i]; ++i) {
        if (RelacoesCarregadas.find(kLetrasRelacoes[i]) == std::string::npos || cBoxRelacoes[i]->isChecked())
            continue;
        for (size_t t = 0; t < TabelasRelacao.size() && t < 60 && !TabelasRelacao[t].Tabela.empty(); ++t) {
            const TVinRel& r = TabelasRelacao[t];
            TDbQuery q(&dm.Conexao());
            q.SQL().Add("SELECT 1 AS ACHOU FROM DUAL WHERE EXISTS (SELECT 0 AS DUMMY FROM " + r.Tabela + " WHERE " +
                        r.Filial + " = :FILPAR AND " + r.Codigo + " = :CODPAR AND " + r.Tipo + " = :TIPPAR)");
            q.ParamByName("FILPAR").SetAsString(filial);
            q.ParamByName("CODPAR").SetAsString(codigo);
            q.ParamByName("TIPPAR").SetAsString(std::string(1, kLetrasRelacoes[i]));
            q.Open();
            if (!q.IsEmpty()) {
                Erro(e, MensagemGravacao(58, {kRelacoes[i]}), pgIdentificacao);
                return;
            }
        }
    }
}

// 32-36.
void TfrmParceiro::ValidaListas(TEstadoGravacao& e) {
    // 32.
    TDbDataSet& v = dm.Veiculo;
    if (v.Active() && !v.IsEmpty()) {
        Posta(v);
        std::set<std::string> placas;
        for (v.First(); !v.Eof(); v.Next()) {
            if (Vazio(v, "PLACAS")) {
                Erro(e, MensagemGravacao(59), pgVeiculos);
                break;
            }
            PadraoSeNulo(v, "VEIATI", "F");
            Posta(v);
            if (!placas.insert(Trim(T(v, "PLACAS"))).second) {
                Erro(e, MensagemGravacao(60, {Trim(T(v, "PLACAS"))}), pgVeiculos);
                break;
            }
        }
    }
    // 33.
    TDbDataSet& b = dm.qrBonus;
    if (b.Active())
        for (b.First(); !b.Eof(); b.Next()) {
            if (Nulo(b, "QTDVEN") || b.FieldByName("QTDVEN").AsFloat() < 0) {
                Erro(e, MensagemGravacao(61), pgBonus);
                break;
            }
            if (Nulo(b, "QTDBON") || b.FieldByName("QTDBON").AsFloat() < 0) {
                Erro(e, MensagemGravacao(62), pgBonus);
                break;
            }
        }
    // 34.
    TDbDataSet& p = dm.qrEndPref;
    if (p.Active()) {
        std::set<std::string> filiais;
        for (p.First(); !p.Eof(); p.Next()) {
            if (Nulo(p, "NUMEND")) {
                Erro(e, MensagemGravacao(63), pgEnderecos);
                break;
            }
            const std::string filial = Vazio(p, "FILPRE") ? "null" : T(p, "FILPRE");
            if (!filiais.insert(filial).second) {
                Erro(e, MensagemGravacao(64), pgEnderecos);
                break;
            }
        }
    }
    // 35.
    TDbDataSet& a = dm.qrDesCon;
    if (a.Active())
        for (a.First(); !a.Eof(); a.Next()) {
            const int id = Nulo(a, "VLRVEN") ? 65 : Vazio(a, "TIPACO") ? 66 : Nulo(a, "ACORDO") ? 67 : 0;
            if (id) {
                Erro(e, MensagemGravacao(id), pgAcordos);
                break;
            }
        }
    // 36.
    ConfereCaracterizacoes();
}

// 37-39.
bool TfrmParceiro::Decide(TEstadoGravacao& e) {
    TDbDataSet& c = dm.Clientes;
    // 37.
    bool confirmou = true;
    if (e.Erros.empty() && !e.Avisos.empty()) {
        confirmou = ExibeMensagem(MensagemGravacao(68, {e.Avisos}), "Aviso", TTipoMensagem::SimNao) == idYes;
        if (!confirmou && e.IsentoPadrao)
            c.FieldByName("ISENTO").Clear();
    }
    // 38.
    if (T(c, "FLGTIP") != "2") {
        if (!Nulo(c, "DETTIP"))
            c.FieldByName("DETTIP").Clear();
    } else {
        if (Vazio(c, "DETTIP"))
            Erro(e, MensagemGravacao(69), pgIdentificacao);
        if (Vazio(c, "ENTISE"))
            Erro(e, MensagemGravacao(70), pgIdentificacao);
    }
    // 39.
    if (e.Erros.empty() && confirmou)
        return true;
    if (!e.Erros.empty()) {
        std::string texto = e.Erros;
        if (!e.Avisos.empty())
            texto += std::string(kSeparador) + kSeparador +
                     "Os seguintes campos, apesar de não obrigatórios, são importantes:" + e.Avisos;
        if (e.Pagina >= 0)
            Fichario->setCurrentIndex(e.Pagina);
        Mensagem(MensagemGravacao(71, {texto}), "Aviso", TTipoMensagem::Aviso);
    }
    if (e.IsentoPadrao && c.FieldByName("ISENTO").AsString() == "T")
        c.FieldByName("ISENTO").Clear();
    if (dm.Enderecos.Active() && !dm.Enderecos.IsEmpty())
        EnsureEditing(dm.Enderecos);
    return false;
}

// 40-43.
bool TfrmParceiro::SegundaFase(TEstadoGravacao& e) {
    TDbDataSet& c = dm.Clientes;
    const std::string documento = Trim(DBNUMDOC->text().toStdString());
    const bool ativo = BtnDesativa->text() == QStringLiteral("D&esativa");
    const bool validaNumDoc = FDocumento.Cfg("VALIDA_NUMDOC") == "T";
    const bool usaDoc = FDocumento.Cfg("USADOC") == "T";
    const auto recusa = [&](int pId) {
        Mensagem(MensagemGravacao(pId), "Aviso", TTipoMensagem::Aviso);
        return false;
    };
    // 40.
    if (e.AvisoDocumento.empty() && SoZeros(documento))
        e.AvisoDocumento = MensagemGravacao(25);
    bool segue = true;
    if (usaDoc && !e.AvisoDocumento.empty()) {
        if (validaNumDoc && ativo)
            segue = recusa(72);
        else
            segue = ExibeMensagem(e.AvisoDocumento, "Aviso", TTipoMensagem::SimNao) == idYes;
    }
    const std::string chave = T(c, "FILCLI") + T(c, "CODCLI");
    // only a document the user changed is looked for in the other partners
    const Variant lido = c.FieldByName("NUMDOC").OldValue();
    const std::string gravado = Trim(lido.IsClear() ? std::string() : VarToStr(lido));
    const std::string aoEntrar = DocumentoAoEntrar.empty() ? gravado : Trim(DocumentoAoEntrar);
    const bool alterado = ParceiroNovo || c.State() == dsInsert || documento != gravado;
    if (segue && !documento.empty() && alterado && (ParceiroNovo || documento != aoEntrar)) {
        TDbQuery q(&dm.Conexao());
        q.SQL().Add("SELECT 1 AS ACHOU FROM KV_CLI WHERE TRIM(NUMDOC) = :NUMDOC AND FILCLI || CODCLI <> :CHAVE");
        q.ParamByName("NUMDOC").SetAsString(documento);
        q.ParamByName("CHAVE").SetAsString(chave);
        q.Open();
        if (!q.IsEmpty())
            segue = recusa(73);
    }
    if (segue && !documento.empty() && !Vazio(c, "FILCON") && !Vazio(c, "CODCON") && !Vazio(c, "DOCCON")) {
        TDbQuery q(&dm.Conexao());
        q.SQL().Add("SELECT 1 AS ACHOU FROM KV_CLI WHERE TRIM(NUMDOC) = :DOCCON AND FILCLI || CODCLI <> :CONJUGE"
                    " AND FILCLI || CODCLI <> :CHAVE");
        q.ParamByName("DOCCON").SetAsString(Trim(T(c, "DOCCON")));
        q.ParamByName("CONJUGE").SetAsString(T(c, "FILCON") + T(c, "CODCON"));
        q.ParamByName("CHAVE").SetAsString(chave);
        q.Open();
        if (!q.IsEmpty())
            segue = recusa(74);
    }
    // 41.
    TDbDataSet& en = dm.Enderecos;
    if (segue) {
        if (dm.qr_clixfil.Active())
            for (dm.qr_clixfil.First(); !dm.qr_clixfil.Eof(); dm.qr_clixfil.Next()) {
                EnsureEditing(dm.qr_clixfil);
                dm.qr_clixfil.FieldByName("FILCLI").SetAsString(T(c, "FILCLI"));
                dm.qr_clixfil.FieldByName("CODCLI").SetAsString(T(c, "CODCLI"));
                dm.qr_clixfil.Post();
            }
        if (en.Active() && TipoPessoa() == 0)
            for (en.First(); !en.Eof(); en.Next())
                if (!Nulo(en, "NUMDOC")) {
                    EnsureEditing(en);
                    en.FieldByName("NUMDOC").Clear();
                    en.Post();
                }
        if (usaDoc && en.Active()) {
            const int tipo = TipoPessoa();
            for (en.First(); !en.Eof(); en.Next()) {
                const std::string numero = Trim(T(en, "NUMDOC"));
                if (numero.empty() || T(en, "CODPAI") != "1058")
                    continue;
                std::string resposta;
                if (tipo == 0 && Length(numero) == 11)
                    resposta = ConsisteCPF(numero);
                else if (tipo <= 0)
                    resposta = MensagemGravacao(75);
                else
                    resposta = Length(numero) == 14 ? ConsisteCNPJ(numero) : MensagemGravacao(75);
                if (!resposta.empty())
                    e.DocumentosEndereco += "- " + T(en, "DESEND") + kSeparador;
            }
            if (!e.DocumentosEndereco.empty()) {
                e.RecusaEnderecos = true;
                if (validaNumDoc && ativo) {
                    Mensagem(MensagemGravacao(76, {e.DocumentosEndereco}), "Aviso", TTipoMensagem::Aviso);
                    segue = false;
                } else
                    segue = ExibeMensagem(MensagemGravacao(77, {e.DocumentosEndereco}), "Aviso",
                                          TTipoMensagem::SimNao) == idYes;
            }
        }
    }
    // 42.
    if (segue)
        segue = ValidaContasBancarias();
    // 43.
    if (!segue) {
        if (e.RecusaEnderecos) {
            Fichario->setCurrentIndex(pgEnderecos);
            if (DBNUMDOCEND->isVisible())
                DBNUMDOCEND->setFocus();
        } else {
            Fichario->setCurrentIndex(pgIdentificacao);
            if (DBNUMDOC->isVisible())
                DBNUMDOC->setFocus();
        }
        if (en.Active() && !en.IsEmpty())
            EnsureEditing(en);
    }
    return segue;
}

// 42. The accounts are written inside the save's transaction, with everything else.
bool TfrmParceiro::ValidaContasBancarias() {
    TDbDataSet& b = dm.qr_cbp;
    if (!b.Active() || b.IsEmpty())
        return true;
    Posta(b);
    std::string itens;
    int linha = 0;
    for (b.First(); !b.Eof(); b.Next()) {
        ++linha;
        if (Vazio(b, "CODFIL") || Vazio(b, "FILCLI") || Vazio(b, "CODCLI")) {
            EnsureEditing(b);
            b.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
            b.FieldByName("FILCLI").SetAsString(T(dm.Clientes, "FILCLI"));
            b.FieldByName("CODCLI").SetAsString(T(dm.Clientes, "CODCLI"));
            b.Post();
        }
        for (const auto& [campo, texto] :
             std::initializer_list<std::pair<const char*, const char*>>{{"DESEND", "Endereço para o item "},
                                                                        {"CODBCO", "Código do Banco para o item "},
                                                                        {"NUMAGE", "Agência para o item "},
                                                                        {"CTACRR", "Número da Conta para o item "}})
            if (Vazio(b, campo))
                itens += texto + std::to_string(linha) + "\n\r";
    }
    if (itens.empty())
        return true;
    Mensagem(MensagemGravacao(78, {itens}), "Aviso", TTipoMensagem::Aviso);
    return false;
}

bool TfrmParceiro::GravaParceiro() {
    if (FGravando)
        return ExecutaGravacao();
    FGravando = true;
    FEnderecoMudou = false;
    struct TFimGravacao {
        TfrmParceiro& Tela;
        ~TFimGravacao() {
            Tela.FGravando = false;
            if (Tela.FEnderecoMudou && !Tela.FCarregando)
                Tela.gd_EnderecosRowChanged();
        }
    } fim{*this};
    return ExecutaGravacao();
}

bool TfrmParceiro::ExecutaGravacao() {
    TDbDataSet& c = dm.Clientes;
    if (!c.Active() || c.IsEmpty())
        return false;
    if (!FDocumento.PodeAlterarParceiro()) {
        Mensagem(MensagemGravacao(1), "Aviso", TTipoMensagem::Erro);
        return false;
    }
    if (!KorvelBuscaCep->Cep) {
        KorvelBuscaCep->SetCep(DBCODCEPCli);
        KorvelBuscaCep->SetCodLog(DBCODLOGCli);
        KorvelBuscaCep->SetEndereco(DBENDERECli);
        KorvelBuscaCep->SetComplemento(DBCOMPLECli);
        KorvelBuscaCep->SetBairro(DBBAIRROCli);
    }
    TEstadoGravacao e;
    if (!ValidaInicio(e))
        return false;
    ValidaFinanceiro(e);
    ValidaPessoa(e);
    const bool consumidor = T(c, "FILCLI") + T(c, "CODCLI") == FDocumento.Cfg("VC_FILCLI") + T(dm.Cfg, "VC_CODCLI");
    const bool configuraveis =
        !consumidor && Trim(T(c, "CODCLI")) != "0" && (Nulo(c, "SIGNAT") || c.FieldByName("SIGNAT").AsInteger() >= 0);
    if (configuraveis) {
        ValidaConfiguraveis(e);
        ValidaEnderecos(e);
    }
    ValidaCamposLivres(e);
    ValidaRelacoes(e);
    ValidaListas(e);
    if (!Decide(e) || !SegundaFase(e))
        return false;
    GravaTransacao();
    DepoisDaGravacao();
    return true;
}
