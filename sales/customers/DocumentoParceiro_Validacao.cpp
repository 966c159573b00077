// The customer save's checks: the customer row and every page, the defaults it completes, the error and warning
// lists and the questions the data raise, in the order the save runs them.
#include "sales/customers/DocumentoParceiro.h"

#include "platform/data/EditMode.h"
#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVULayout.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/TControlesDesligados.h"
#include "sales/shell/Sessao.h"
#include "shared/dao/KVUFabricaParamCfgSistema.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Line feed, then carriage return: the separator of the error and warning lists.
constexpr const char* kSeparador = "\n\r";

// The save's messages; "%s" marks where a value goes.
constexpr struct {
    // MensagemGravacao finds a text by this number, so the rows may stand in any order but the
    // numbers must stay unique. The call that uses a message must pass as many values as its text
    // has "%s" marks: one for 12, two for 44.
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

// A field the dataset doesn't have reads as empty text instead of failing, so Vazio is true for it
// as well.
std::string T(TDataSet& d, const char* pCampo) {
    TField* f = d.FindField(pCampo);
    return f ? f->AsString() : std::string();
}

// Blanks alone count as empty here, while Nulo calls the same field filled. A column holding "  "
// is Vazio but not Nulo, so the choice between the two matters in each check.
bool Vazio(TDataSet& d, const char* pCampo) {
    return Trim(T(d, pCampo)).empty();
}

// Looks at null only, so a stored zero counts as an answer. A field the dataset lacks is taken as
// null.
bool Nulo(TDataSet& d, const char* pCampo) {
    TField* f = d.FindField(pCampo);
    return !f || f->IsNull();
}

// Does nothing on a closed dataset or one without an edit in progress, so a check can call it
// freely before it walks the rows. Without it the row being typed would still be pending when the
// loop moves the cursor.
void Posta(TDataSet& d) {
    if (d.Active() && IsEditing(d))
        d.Post();
}

// Puts the row into edit mode only when there is something to fill, so a complete row stays
// untouched. It doesn't post: the caller has to, as the limit and vehicle loops do through Posta.
void PadraoSeNulo(TDataSet& d, const char* pCampo, const std::string& pValor) {
    TField* f = d.FindField(pCampo);
    if (f && (f->IsNull() || Trim(f->AsString()).empty())) {
        EnsureEditing(d);
        f->SetAsString(pValor);
    }
}

// Upper case of the letters a to z only.
std::string MaiusculasAZ(std::string pTexto) {
    // Accented letters keep their case because only a to z are shifted: "são" becomes "SãO".
    for (char& c : pTexto)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return pTexto;
}

// Empty text isn't a run of zeros: "000" gives true, "" and "0a" give false. SegundaFase uses it
// to question a document that is made of zeros only.
bool SoZeros(const std::string& pTexto) {
    return !pTexto.empty() && pTexto.find_first_not_of('0') == std::string::npos;
}

} // namespace

// Fills the marks from left to right with the values in order. Number 44 with "Casa" and
// "Mudou-se" gives "O endereço Casa está marcado como Mudou-se. Deseja corrigir?". An unknown
// number gives empty text, surplus values are ignored, and a mark without a value stays in the
// text as "%s".
std::string TDocumentoParceiro::MensagemGravacao(int pId, std::initializer_list<std::string> pValores) {
    std::string texto;
    for (const auto& m : kMensagens)
        if (m.Id == pId)
            texto = m.Texto;
    auto valor = pValores.begin();
    for (size_t pos = texto.find("%s"); pos != std::string::npos && valor != pValores.end();
         pos = texto.find("%s", pos)) {
        texto.replace(pos, 2, *valor);
        // The search goes on after the inserted value, so a "%s" that a user typed in a
        // description isn't mistaken for a mark.
        pos += valor->size();
        ++valor;
    }
    return texto;
}

// Both halves of the link must be filled. ValidaPessoa also looks up a link with just one half,
// but only a full one frees the partner from the document checks.
bool TDocumentoParceiro::TemVinculo() const {
    return !Vazio(dm.Clientes, "FILVIN") && !Vazio(dm.Clientes, "CODVIN");
}

// The setting's level decides the outcome: "T" makes the missing field an error that stops the
// save, "D" a warning that the user may confirm, and other values add nothing. The page to open is
// left as it was, since this doesn't go through Erro.
void TDocumentoParceiro::AcumulaCampoConfiguravel(const std::string& pNivel, const std::string& pRotulo) {
    if (pNivel == "T")
        FEstado.Erros += std::string(kSeparador) + "Preencha " + pRotulo + " do Parceiro.";
    else if (pNivel == "D")
        FEstado.Avisos += std::string(kSeparador) + "O campo " + pRotulo + " não foi preenchido.";
}

// The index points at a letter of kLetrasRelacoes, and the relation is chosen when that letter
// occurs in the screen's text of letters. kRelacoes has to keep the same order for the captions to
// match.
bool TDocumentoParceiro::Relacao(size_t pIndice) const {
    return FEscolhas.Relacoes.find(kLetrasRelacoes[pIndice]) != std::string::npos;
}

// Errors are gathered, not thrown, so the user gets them in one message from Decide. Each call
// with a page of 0 or more replaces the page kept before, so the screen opens at the last error
// that names one; a negative page keeps the earlier choice.
void TDocumentoParceiro::Erro(const std::string& pTexto, int pPagina) {
    FEstado.Erros += kSeparador + pTexto;
    if (pPagina >= 0)
        FEstado.Pagina = pPagina;
}

// Must run before the other checks: they read the screen's choices from FEscolhas and add to
// FEstado. Emptying the state keeps messages and the ISENTO default of an earlier attempt out of
// this one.
void TDocumentoParceiro::IniciaValidacao(const TEscolhas& pEscolhas) {
    FEscolhas = pEscolhas;
    FEstado = {};
    // 1.
    Posta(dm.Enderecos);
}

// 4-8; step 2, the bearers, is the screen's.
bool TDocumentoParceiro::ValidaInicio() {
    // The result is false only when changing partners is forbidden, which ends the save at once.
    // Other faults go to the error list and the method still returns true, leaving the verdict to
    // Decide.
    TDbDataSet& c = dm.Clientes;
    // 4.
    if (c.Modified() || c.UpdatesPending() || c.State() == dsInsert) {
        // Closing and reopening reads ALTERA afresh, so a permission changed since the last save
        // counts. An empty result allows the change; only "F" forbids it. The query is skipped
        // when the customer row has nothing to write.
        dm.qr_IED.Close();
        dm.qr_IED.Open();
        const bool proibido = !dm.qr_IED.IsEmpty() && dm.qr_IED.FieldByName("ALTERA").AsString() == "F";
        dm.qr_IED.Close();
        if (proibido) {
            tela.Avisa(MensagemGravacao(1), "Aviso", TTipoMensagem::Erro);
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
    // PadraoSeNulo enters edit mode only if it filled something, and the assignments below write
    // to the row directly, so the mode has to be ensured here.
    EnsureEditing(c);
    // LIMCHE has a meaning only while NAODIV is "T"; with another value its content is dropped
    // before the row is written.
    if (T(c, "NAODIV") != "T" && !Nulo(c, "LIMCHE"))
        c.FieldByName("LIMCHE").Clear();
    // ESTRAN follows the country chosen on the screen: code "1058" or no country gives "F",
    // another code gives "T". ValidaFinanceiro and ValidaPessoa read ESTRAN afterwards, so it must
    // be set before they run.
    const std::string pais = FEscolhas.Pais;
    c.FieldByName("ESTRAN").SetAsString(!pais.empty() && pais != "1058" ? "T" : "F");
    // Relation 0 is "Fornecedor". Without it the supplier notes are cleared, so the length check
    // in ValidaEnderecos no longer finds an old text there.
    if (!Relacao(0) && !Nulo(c, "OBSFOR"))
        c.FieldByName("OBSFOR").Clear();
    // 6.
    if (dm.qrlim.Active())
        for (dm.qrlim.First(); !dm.qrlim.Eof(); dm.qrlim.Next()) {
            // A missing CARENC or DESCON is completed with zero, and the row is posted before the
            // checks and the move to the next one.
            PadraoSeNulo(dm.qrlim, "CARENC", "0");
            PadraoSeNulo(dm.qrlim, "DESCON", "0");
            Posta(dm.qrlim);
            if (!Nulo(dm.qrlim, "DIAFIX")) {
                const int dia = dm.qrlim.FieldByName("DIAFIX").AsInteger();
                // Days 1 to 31 pass, 0 and 32 don't, and a null day is accepted because the field
                // is optional. The loop goes on after a fault, so two bad rows add two messages.
                if (dia < 1 || dia >= 32)
                    Erro(MensagemGravacao(2), pgContaCorrente);
            }
            if (Nulo(dm.qrlim, "TIPCOB"))
                Erro(MensagemGravacao(3), pgContaCorrente);
        }
    // 7.
    if (dm.qrdxc.Active())
        for (dm.qrdxc.First(); !dm.qrdxc.Eof(); dm.qrdxc.Next()) {
            // One of the two is enough: DIASEM 3 with DIAMES 0 passes, and the message comes when
            // neither holds a number other than zero.
            if (dm.qrdxc.FieldByName("DIASEM").AsInteger() == 0 && dm.qrdxc.FieldByName("DIAMES").AsInteger() == 0)
                Erro(MensagemGravacao(4), pgContaCorrente);
            if (!Nulo(dm.qrdxc, "DIAFIX")) {
                const int dia = dm.qrdxc.FieldByName("DIAFIX").AsInteger();
                if (dia < 1 || dia > 31)
                    Erro(MensagemGravacao(5), pgContaCorrente);
            }
        }
    // 8.
    if (Cfg("CLICODEXT") == "T" && !Vazio(c, "INSEST") && Vazio(c, "CODEXT"))
        Erro(MensagemGravacao(6), pgIdentificacao);
    // True even if errors were gathered above, so that the later checks can add theirs before the
    // user sees the list.
    return true;
}

// 9-11.
void TDocumentoParceiro::ValidaFinanceiro() {
    TDbDataSet& c = dm.Clientes;
    // Two things share a word here: the text "ISENTO" typed as the registration in INSEST, and the
    // column ISENTO tested below. The first is compared without regard to case, so "Isento" counts
    // too.
    const std::string insest = Trim(T(c, "INSEST"));
    const bool isento = UpperCase(insest) == "ISENTO";
    // 9.
    if (Nulo(c, "ISENTO") || Vazio(c, "ISENTO")) {
        // With a real registration number under document type "IE" the save won't guess, and the
        // user must choose. With no number, with "Isento" or with another document type, "T" is
        // filled in.
        if (T(c, "TIPDOC") == "IE" && !insest.empty() && !isento)
            Erro(MensagemGravacao(7), pgFinanceiro);
        else {
            c.FieldByName("ISENTO").SetAsString("T");
            // Remembers that the save and not the user gave the value. Decide takes it back if the
            // save doesn't go on; otherwise the next attempt would find the field filled and skip
            // the question of message 7.
            FEstado.IsentoPadrao = true;
        }
    } else if (T(c, "ISENTO") == "F" && T(c, "ESTRAN") == "F") {
        // Reached only for ISENTO "F" on a partner that isn't foreign. CLIREVSEMIE is read from
        // the table at this moment, and its "T" waives both checks that follow.
        TDbQuery q(&dm.Conexao());
        q.SQL().Add("SELECT CLIREVSEMIE FROM KV_CFG");
        q.Open();
        const bool semIE = !q.IsEmpty() && q.FieldByName("CLIREVSEMIE").AsString() == "T";
        // Having no number and having the word "Isento" count alike. INSEST "Isento" without the
        // waiver gives message 8, and if TIPDOC isn't "IE" message 9 joins it.
        if ((insest.empty() || isento) && !semIE)
            Erro(MensagemGravacao(8), pgIdentificacao);
        if (T(c, "TIPDOC") != "IE" && !semIE)
            Erro(MensagemGravacao(9), pgIdentificacao);
    }
    // 10.
    if (!Nulo(c, "DESCON") && c.FieldByName("DESCON").AsFloat() != 0 && Vazio(c, "TIPDES"))
        Erro(MensagemGravacao(10), pgFinanceiro);
    // 11.
    if (Nulo(c, "MAXBON"))
        return;
    // A null maximum means no limit and has already left the method, so a zero here was really
    // entered and is refused.
    const double maximo = c.FieldByName("MAXBON").AsFloat();
    if (maximo <= 0)
        Erro(MensagemGravacao(11), pgFinanceiro);
    TDbQuery q(&dm.Conexao());
    // Adds up the partner's bonus rows that have no DATRES and are still within their term. KV_CFG
    // joins in only to lend its settings. With DIAS_BONUS at 30, a row dated 30 days ago counts
    // and one of 31 days doesn't; a null setting leaves only rows dated today or later. A null
    // DATA_BONUS falls back to 1900, which shuts out no later row.
    q.SQL().Add("SELECT NVL(SUM(B.VLRLAN), 0) AS SALDO FROM KV_BON B CROSS JOIN KV_CFG G");
    q.SQL().Add(" WHERE B.FILCLI = :FILCLI AND B.CODCLI = :CODCLI AND B.DATRES IS NULL");
    q.SQL().Add("   AND TRUNC(B.DATOPE) + NVL(G.DIAS_BONUS, 0) >= TRUNC(Agora())");
    q.SQL().Add("   AND B.DATOPE >= NVL(G.DATA_BONUS, TO_DATE('01/01/1900', 'DD/MM/YYYY'))");
    q.ParamByName("FILCLI").SetAsString(T(c, "FILCLI"));
    q.ParamByName("CODCLI").SetAsString(T(c, "CODCLI"));
    q.Open();
    const double saldo = q.IsEmpty() ? 0 : q.FieldByName("SALDO").AsFloat();
    // A maximum of 50 against a balance of 80 is refused, and 80 against 80 passes. The test for a
    // balance above zero keeps a negative maximum from bringing a second message when there is no
    // balance to protect.
    if (maximo < saldo && saldo > 0)
        Erro(MensagemGravacao(12, {FormatFloat("###,###,###,##0.00", saldo)}), pgFinanceiro);
}

// 12-24.
void TDocumentoParceiro::ValidaPessoa() {
    TDbDataSet& c = dm.Clientes;
    // Zero is the natural person. Values below zero share that person's wording and fail the
    // document test, while values above zero are treated as companies.
    const int tipo = FEscolhas.TipoPessoa;
    // 12.
    if (tipo == 0 && dm.SPC.Active() && dm.SPC.RecordCount() + (IsEditing(dm.SPC) ? 1 : 0) > 0) {
        // A filled field ends the check before the parameter is read. Level 1 asks the user, and
        // an answer other than yes ends the save through EAbort, which the runtime treats as a
        // silent exception. Level 2 adds an error to the list; other levels demand nothing.
        const auto obrigacao = [&](const char* pParametro, const char* pCampo, int pPergunta, int pErro) {
            if (!Vazio(dm.SPC, pCampo))
                return;
            // The parameter is looked up for the session's current branch, so two branches may
            // differ. If none is found the level is 0.
            const auto p =
                TFabricaParamCfgSistema::GetParametroNum(dm.Conexao(), pParametro, Sessao().FilialAtual, "", "", "");
            const double nivel = p ? p->Valor.ToDouble() : 0;
            if (nivel == 1 &&
                tela.Pergunta(MensagemGravacao(pPergunta), "Confirmação de Cadastro", TTipoMensagem::SimNao) != idYes)
                throw EAbort("");
            if (nivel == 2)
                Erro(MensagemGravacao(pErro), pgEnderecos);
        };
        // A first row still being typed counts as a row, so these two checks also cover data that
        // hasn't been posted yet.
        obrigacao("OBRIG_EMAIL", "E_MAIL", 13, 14);
        obrigacao("OBRIG_CELULAR", "NUMCEL", 15, 16);
        // The defaults may leave the SPC row in edit mode; this method doesn't post it.
        for (const char* campo : {"CONSPC", "CON_TC", "CON_LT", "CON_LR", "TEM_TC", "TEM_CC", "CARLOJ", "TEMAUT"})
            PadraoSeNulo(dm.SPC, campo, "F");
        PadraoSeNulo(dm.SPC, "TIPRES", "5");
    }
    // 13.
    const bool unido = Cfg("UNE_NOME_SOBRENOME") == "T";
    const std::string nome = Trim(FEscolhas.Nome), sobrenome = Trim(FEscolhas.Sobrenome);
    // When UNE_NOME_SOBRENOME is "T", a natural person has one joined name: only Nome is demanded,
    // with message 22. In the other cases both parts are required. A company with both empty gets
    // messages 18 and 21, a natural person with separate names 17 and 20.
    if ((!unido || tipo != 0) && nome.empty())
        Erro(MensagemGravacao(tipo < 1 ? 17 : 18), pgIdentificacao);
    if (Vazio(c, "FLGTIP"))
        Erro(MensagemGravacao(19), pgIdentificacao);
    if ((!unido || tipo != 0) && sobrenome.empty())
        Erro(MensagemGravacao(tipo < 1 ? 20 : 21), pgIdentificacao);
    if (unido && tipo == 0 && nome.empty())
        Erro(MensagemGravacao(22), pgIdentificacao);
    // 14.
    const std::string inscricao = Trim(FEscolhas.Inscricao);
    // Applies to document type 0 only. An empty registration passes, as does the word ISENTO in
    // any mix of case; other text must consist of digits.
    if (FEscolhas.TipoDocumento == 0 && !inscricao.empty() && !SoNumeros(inscricao) && UpperCase(inscricao) != "ISENTO")
        Erro(MensagemGravacao(23), pgIdentificacao);
    // 15.
    const std::string codext = Trim(T(c, "CODEXT"));
    // A code made of blanks goes to the other branch and becomes null. The null test on CODEXT in
    // ValidaConfiguraveis relies on this.
    if (!codext.empty()) {
        TDbQuery q(&dm.Conexao());
        // Branch and code joined form the partner's key, and leaving out the own key lets a
        // partner be saved again with the code it already has.
        q.SQL().Add("SELECT 1 AS ACHOU FROM KV_CLI WHERE CODEXT = :CODEXT AND FILCLI || CODCLI <> :CHAVE");
        q.ParamByName("CODEXT").SetAsString(codext);
        q.ParamByName("CHAVE").SetAsString(T(c, "FILCLI") + T(c, "CODCLI"));
        q.Open();
        if (!q.IsEmpty()) {
            // A duplicate isn't gathered with the other errors: the user is told at once, the code
            // is removed from the row and the save is aborted.
            tela.Avisa(MensagemGravacao(24), "Erro", TTipoMensagem::Erro);
            c.FieldByName("CODEXT").Clear();
            throw EAbort("");
        }
    } else if (!Nulo(c, "CODEXT"))
        c.FieldByName("CODEXT").Clear();
    // 16.
    const std::string documento = Trim(FEscolhas.Documento);
    if (T(c, "ESTRAN") == "T") {
        // A foreign document may be empty; otherwise it needs 5 to 20 characters. The result goes
        // to AvisoDocumento and not to the error list, because SegundaFase decides between a
        // refusal and a question.
        if (!documento.empty() && (Length(documento) < 5 || Length(documento) > 20))
            FEstado.AvisoDocumento = MensagemGravacao(25);
    } else if (!TemVinculo()) {
        // The length must fit the kind of person before the digits are checked: 11 characters for
        // a natural person, 14 for a company. A natural person with 14 gets message 25, and so
        // does an empty document. A partner with a full link skips all this.
        if (tipo == 0 && Length(documento) == 11)
            FEstado.AvisoDocumento = ConsisteCPF(documento);
        else if (tipo <= 0)
            FEstado.AvisoDocumento = MensagemGravacao(25);
        else if (Length(documento) == 14)
            FEstado.AvisoDocumento = ConsisteCNPJ(documento);
        else
            FEstado.AvisoDocumento = MensagemGravacao(25);
    }
    // 17-18.
    if (documento.empty() && Cfg("USADOC") == "T" && !TemVinculo() && !FEscolhas.Prospeccao)
        Erro(MensagemGravacao(26), pgIdentificacao);
    // Either the stored country or the one chosen on the screen is enough; the error needs both to
    // be empty.
    if (Vazio(c, "CODPAI") && FEscolhas.Pais.empty())
        Erro(MensagemGravacao(27), pgIdentificacao);
    // 19.
    if (T(c, "FLGTIP") != "2") {
        // DETTIP belongs to FLGTIP "2" only. ENTISE is forced to "F" for the other types, and for
        // type 2 when the detail isn't "E", so the demand for ENTISE in Decide can only fail with
        // detail "E".
        if (!Nulo(c, "DETTIP"))
            c.FieldByName("DETTIP").Clear();
        c.FieldByName("ENTISE").SetAsString("F");
    } else if (FEscolhas.DetalheTipo != "E")
        c.FieldByName("ENTISE").SetAsString("F");
    // 20.
    if (tipo == 0) {
        // The spouse's branch and code form one key, so either both are filled or both are empty.
        // Each half-filled case has its own message.
        if (!Vazio(c, "FILCON") && Vazio(c, "CODCON"))
            Erro(MensagemGravacao(28), pgParentes);
        if (Vazio(c, "FILCON") && !Vazio(c, "CODCON"))
            Erro(MensagemGravacao(29), pgParentes);
    }
    // 21-24: the linked partner and the guarantor must exist and be others.
    const auto nomeDe = [&](TDbDataSet& pDados, const char* pFil, const char* pCod) {
        // Runs the lookup again with the two key columns named by the caller. A partner that
        // doesn't exist and one with a blank name both give empty text, and the callers take
        // either as not found. The dataset is left open on the result.
        pDados.Close();
        pDados.ParamByName("FILCLI").SetAsString(T(c, pFil));
        pDados.ParamByName("CODCLI").SetAsString(T(c, pCod));
        pDados.Open();
        return pDados.IsEmpty() ? std::string() : Trim(pDados.FieldByName("NOMCLI").AsString());
    };
    // One filled half is enough to demand a lookup, so an incomplete link is reported as not found
    // instead of being ignored.
    const bool vinculo = !Vazio(c, "FILVIN") || !Vazio(c, "CODVIN");
    if (vinculo && nomeDe(dm.Parceiros, "FILVIN", "CODVIN").empty())
        Erro(MensagemGravacao(30), pgFinanceiro);
    if (!Vazio(c, "FILFIA") || !Vazio(c, "CODFIA")) {
        if (nomeDe(dm.qrFiador, "FILFIA", "CODFIA").empty())
            Erro(MensagemGravacao(31), pgFinanceiro);
        else if (T(c, "FILFIA") == T(c, "FILCLI") && T(c, "CODFIA") == T(c, "CODCLI"))
            Erro(MensagemGravacao(32), pgFinanceiro);
    }
    if (T(c, "FILVIN") == T(c, "FILCLI") && T(c, "CODVIN") == T(c, "CODCLI"))
        Erro(MensagemGravacao(33), pgFinanceiro);
    // GLOBAL "G" needs a link. A half-filled link passes this test but has been through the lookup
    // above.
    if (!vinculo && T(c, "GLOBAL") == "G")
        Erro(MensagemGravacao(34), pgFinanceiro);
}

// 25, the partner's own fields.
void TDocumentoParceiro::ValidaConfiguraveis() {
    TDbDataSet& c = dm.Clientes;
    const bool fisica = FEscolhas.TipoPessoa == 0;
    const auto nivel = [this](const char* pChave) { return Cfg(pChave); };
    // Every optional field goes through here: the setting named by the key says whether its
    // absence is an error, a warning or nothing.
    const auto soma = [&](const char* pChave, const std::string& pRotulo) {
        AcumulaCampoConfiguravel(nivel(pChave), pRotulo);
    };
    if (fisica && c.FieldByName("CODSEX").AsInteger() == 0)
        soma("CLI_CODSEX", "Sexo");
    if (fisica && c.FieldByName("ESTCIV").AsInteger() == 0)
        soma("CLI_ESTCIV", "Estado Civil");
    // The label shown for a category is itself a setting, stored under the column's own name, so
    // the message uses the caption configured there. A zero category counts as not chosen.
    for (const auto& [categoria, chave, rotulo] :
         std::initializer_list<std::tuple<const char*, const char*, const char*>>{{"CATEG1", "CLI_CATEG1", "CATEG1"},
                                                                                  {"CATEG2", "CLI_CATEG2", "CATEG2"},
                                                                                  {"CATEG3", "CLI_CATEG3", "CATEG3"}})
        if (c.FieldByName(categoria).AsInteger() == 0)
            soma(chave, Cfg(rotulo));
    if (fisica && Nulo(c, "DATNAS"))
        soma("CLI_DATNAS", "Data de Nascimento");
    const int estciv = c.FieldByName("ESTCIV").AsInteger();
    // The spouse's document and birth date are asked for only with ESTCIV 2 or 5; with other
    // values their absence is accepted whatever the settings say.
    if (fisica && (estciv == 2 || estciv == 5)) {
        if (Vazio(c, "DOCCON"))
            soma("CLI_DOCCON", "Doc. do Conjuge");
        if (Nulo(c, "NASCON"))
            soma("CLI_NASCON", "Nascimento do Conjuge");
    }
    if (FEscolhas.ConjugeVisivel) {
        if (Vazio(c, "CONJUG"))
            soma("CLI_CONJUG", fisica ? "Nome do Conjuge" : "Nome do Contato");
        // These four fields share the setting CLI_CONTAT. With all four empty and the level at
        // "T", four errors are added.
        for (const auto& [campo, rotulo] :
             std::initializer_list<std::pair<const char*, const char*>>{{"SEXCON", "Sexo do Contato"},
                                                                        {"DDTCON", "DDD do Contato"},
                                                                        {"TELCON", "Telefone do Contato"},
                                                                        {"E_MCON", "Email do Contato"}})
            if (Vazio(c, campo))
                soma("CLI_CONTAT", rotulo);
        // Independent of the settings: an address that was entered must at least contain "@".
        // "ana" is refused, "ana@casa" passes, and nothing more of its form is examined.
        if (!Vazio(c, "E_MCON") && T(c, "E_MCON").find('@') == std::string::npos)
            Erro(MensagemGravacao(35), pgParentes);
    }
    TDbDataSet& p = dm.Parentes;
    // Looks at the current row only, before it is posted. A row being inserted counts even if the
    // list is otherwise empty.
    if (p.Active() && (IsEditing(p) || !p.IsEmpty()))
        for (const auto& [campo, rotulo] :
             std::initializer_list<std::pair<const char*, const char*>>{{"CONTAT", "Nome do Contato Adicional"},
                                                                        {"DDDCON", "DDD do Contato Adicional"},
                                                                        {"TELCON", "Telefone do Contato Adicional"},
                                                                        {"SEXCON", "Sexo do Contato Adicional"},
                                                                        {"E_MAIL", "Email do Contato Adicional"}})
            if (Vazio(p, campo))
                soma("CLI_CONTAT", rotulo);
    // The pending row is posted so that the loop covers it as well. The first fault ends the loop,
    // so one message stands for the whole list.
    if (p.Active() && !p.IsEmpty()) {
        Posta(p);
        for (p.First(); !p.Eof(); p.Next()) {
            if (!Vazio(p, "E_MAIL") && T(p, "E_MAIL").find('@') == std::string::npos) {
                Erro(MensagemGravacao(36), pgParentes);
                break;
            }
            if (fisica && T(p, "RETPRO") == "T") {
                Erro(MensagemGravacao(37), pgParentes);
                break;
            }
        }
    }
    // The registration is asked for only when the screen's country is exactly "1058"; an empty
    // country or a prospect doesn't raise it.
    if (Vazio(c, "INSEST") && !FEscolhas.Prospeccao && FEscolhas.Pais == "1058")
        soma("CLI_INSEST", "Segundo Documento");
    if (!fisica && Nulo(c, "DATNAS"))
        soma("CLI_DATNAS", "Data de Fundação");
    if (Nulo(c, "CODEXT"))
        soma("CLICODEXT", "Código Alternativo Único");
}

// 25, the addresses.
void TDocumentoParceiro::ValidaEnderecos() {
    TDbDataSet& en = dm.Enderecos;
    if (!en.Active() || en.IsEmpty())
        return;
    Posta(en);
    const auto aspas = [](const std::string& s) { return "\"" + s + "\""; };
    // the country list may write the name in any case ("Brasil")
    if (AnsiUpperCase(FEscolhas.NomePaisEndereco) != "BRASIL") {
        // Outside Brazil only the street is demanded. The first address without one opens the page
        // and aborts the save at once, instead of joining the error list. One country name from
        // the screen selects this branch for all the rows.
        for (en.First(); !en.Eof(); en.Next())
            if (Vazio(en, "ENDERE")) {
                tela.MostraPagina(pgEnderecos);
                tela.Avisa(MensagemGravacao(38), "Aviso", TTipoMensagem::Aviso);
                throw EAbort("");
            }
    } else {
        // Each text keeps the description of the last address with that fault, and empty means
        // none was found. Three addresses without a number therefore give one message, naming the
        // third.
        std::string incompleto, semNumero, semCep, semFone;
        for (en.First(); !en.Eof(); en.Next()) {
            const std::string descricao = T(en, "DESEND");
            const bool estrangeiro = T(en, "FLGNAC") == "T";
            // A row marked foreign needs street and complement; the others need street, CODIBG and
            // SIGEST. The test for a street of a single character is reached only by rows that are
            // complete in this sense.
            const bool completo = estrangeiro ? !Vazio(en, "ENDERE") && !Vazio(en, "COMPLE")
                                              : !Vazio(en, "ENDERE") && !Vazio(en, "CODIBG") && !Vazio(en, "SIGEST");
            if (!completo)
                incompleto = descricao;
            else if (Length(T(en, "ENDERE")) == 1)
                Erro(MensagemGravacao(39, {descricao}), pgEnderecos);
            if (Vazio(en, "NUMERO"))
                semNumero = descricao;
            bool cepValido = true;
            if (T(en, "CODPAI") == "1058")
                cepValido = tela.ConfereCep();
            // Two things happen for a postal code at fault. The address is noted, to be judged
            // later by CLI_CODCEP, and a CODLOG shorter than 3 characters is an error at once,
            // whatever that setting says. "12" gives message 40; "123" with CODCEP empty is only
            // noted.
            if (!cepValido || (!estrangeiro && (Vazio(en, "CODCEP") || Vazio(en, "CODLOG")))) {
                semCep = descricao;
                if (Length(Trim(T(en, "CODLOG"))) < 3)
                    Erro(MensagemGravacao(40), pgEnderecos);
            }
            if (Vazio(en, "NUMFON"))
                semFone = descricao;
            // A missing country can't be configured away: the save stops at the first address
            // without one, and errors gathered so far aren't shown.
            if (Vazio(en, "CODPAI")) {
                tela.MostraPagina(pgEnderecos);
                tela.Avisa(MensagemGravacao(41), "Aviso", TTipoMensagem::Aviso);
                throw EAbort("");
            }
        }
        // the district of the last address
        en.Last();
        // The order of the conditions keeps the district query from running when there is no
        // district or the screen's address country isn't "1058". For an unknown district, rule "1"
        // aborts the save, "2" only warns, and other values let it pass in silence.
        if (!Vazio(en, "BAIRRO") && FEscolhas.PaisEndereco == "1058" &&
            !ExisteBairro("B", T(en, "NOMCID"), T(en, "BAIRRO"), T(en, "SIGEST"))) {
            const std::string regra = Cfg("CLI_BAIRRO");
            if (regra == "1") {
                tela.Avisa(MensagemGravacao(42), "Aviso", TTipoMensagem::Aviso);
                throw EAbort("");
            }
            if (regra == "2")
                tela.Avisa(MensagemGravacao(43), "Aviso", TTipoMensagem::Aviso);
        }
        // What the loop noted is turned into messages only for this country, each under its own
        // setting.
        if (FEscolhas.PaisEndereco == "1058") {
            if (!semFone.empty())
                AcumulaCampoConfiguravel(Cfg("CLI_NUMFON"), "o telefone");
            if (!incompleto.empty())
                AcumulaCampoConfiguravel(Cfg("CLI_ENDERE"), "o endereço " + aspas(incompleto));
            if (!semCep.empty()) {
                // The two wordings differ because AcumulaCampoConfiguravel puts words around them.
                // "T" yields "Preencha com um número válido CEP do endereço ... do Parceiro.", and
                // "D" yields "O campo CEP do endereço ... não existe ou não foi preenchido."
                const std::string nivel = Cfg("CLI_CODCEP");
                if (nivel == "T")
                    AcumulaCampoConfiguravel("T", "com um número válido CEP do endereço " + aspas(semCep));
                else if (nivel == "D")
                    AcumulaCampoConfiguravel("D", "CEP do endereço " + aspas(semCep) + " não existe ou");
            }
            // The number has no setting of its own and follows CLI_ENDERE, as the street does.
            if (!semNumero.empty())
                AcumulaCampoConfiguravel(Cfg("CLI_ENDERE"), "o número do endereço " + aspas(semNumero));
        }
    }
    // the return-of-mail mark of the last address that carries one
    std::string descricao;
    int marca = 0;
    // Later rows overwrite earlier ones, so only the last marked address leads to a question even
    // if several carry the mark.
    for (en.First(); !en.Eof(); en.Next())
        if (!Nulo(en, "TIPARC") && !Nulo(en, "CODARC")) {
            descricao = T(en, "DESEND");
            marca = en.FieldByName("CODARC").AsInteger();
        }
    if (!descricao.empty()) {
        TDbQuery q(&dm.Conexao());
        q.SQL().Add("SELECT DESARC FROM TD_ARC WHERE CODTAB = :CODTAB");
        q.ParamByName("CODTAB").SetAsInteger(marca);
        q.Open();
        const std::string situacao = q.IsEmpty() ? std::string() : q.FieldByName("DESARC").AsString();
        // The question is whether to correct, so here yes stops the save and shows the address
        // page, while no lets it go on. A mark not found in TD_ARC is shown with an empty
        // description.
        if (tela.Pergunta(MensagemGravacao(44, {descricao, situacao}), "Aviso", TTipoMensagem::SimNao) == idYes) {
            tela.MostraPagina(pgEnderecos);
            throw EAbort("");
        }
    }
    for (const char* campo : {"OBSERV", "OBSFOR"}) {
        // The length is measured without outer blanks, so exactly 4000 characters pass and 4001
        // don't. These errors name no page, so they leave the page chosen by an earlier error.
        const int tamanho = Length(Trim(T(dm.Clientes, campo)));
        if (tamanho > 4000)
            Erro(MensagemGravacao(std::string(campo) == "OBSERV" ? 45 : 46, {std::to_string(tamanho)}));
    }
}

// 26-30.
void TDocumentoParceiro::ValidaCamposLivres() {
    TDbDataSet& c = dm.Clientes;
    TDbDataSet& en = dm.Enderecos;
    // 26.
    if (FEscolhas.Prospeccao) {
        // A prospect needs a start date and both halves of the responsible user's key. For other
        // partners the four PP_ columns are cleared, so data from an earlier prospecting doesn't
        // stay behind.
        if (Nulo(c, "PP_INI"))
            Erro(MensagemGravacao(47), pgFinanceiro);
        if (Vazio(c, "PP_FIL") || Vazio(c, "PP_COD"))
            Erro(MensagemGravacao(48), pgFinanceiro);
        // The end date is optional. The two are compared only when both exist, and equal dates are
        // accepted.
        if (!Nulo(c, "PP_INI") && !Nulo(c, "PP_FIM") &&
            c.FieldByName("PP_FIM").AsDateTime().Val < c.FieldByName("PP_INI").AsDateTime().Val)
            Erro(MensagemGravacao(49), pgFinanceiro);
    } else
        for (const char* campo : {"PP_FIL", "PP_COD", "PP_INI", "PP_FIM"})
            if (!Nulo(c, campo))
                c.FieldByName(campo).Clear();
    if (!en.Active() || en.IsEmpty())
        return;
    // 27.
    std::map<std::string, int> documentos;
    // Counting comes first and reporting second, because the first of two equal documents can be
    // known as repeated only after the whole list was read. Two addresses with the same document
    // are both named. The counts are needed again in step 28.
    for (en.First(); !en.Eof(); en.Next())
        if (!Vazio(en, "NUMDOC"))
            ++documentos[Trim(T(en, "NUMDOC"))];
    if (FEscolhas.DocumentoEnderecoVisivel)
        for (en.First(); !en.Eof(); en.Next())
            if (!Vazio(en, "NUMDOC") && documentos[Trim(T(en, "NUMDOC"))] > 1)
                Erro(MensagemGravacao(50, {T(en, "DESEND")}), pgEnderecos);
    Posta(en);
    // 28.
    std::set<std::string> tipos;
    bool semTipoDocumento = false;
    for (en.First(); !en.Eof(); en.Next()) {
        // Rows with a negative SIGNAT are passed over by all the checks of this loop; a null
        // SIGNAT isn't negative.
        if (!Nulo(en, "SIGNAT") && en.FieldByName("SIGNAT").AsInteger() < 0)
            continue;
        // An address without a type is tolerated if PodeAlterarParceiro is true. Otherwise the
        // loop ends here, and the addresses after this one aren't checked.
        if (Nulo(en, "TIPEND") && !PodeAlterarParceiro()) {
            Erro(MensagemGravacao(51), pgEnderecos);
            break;
        }
        // Gives address number 1 the customer's own document when it has none and no address
        // carries that document yet. Customer "     0" is left out. The row is posted at once, and
        // raising the count keeps a second row numbered 1 from getting the same document. For a
        // natural person SegundaFase clears it again.
        if (en.FieldByName("NUMEND").AsInteger() == 1 && T(c, "CODCLI") != "     0" && Nulo(en, "NUMDOC") &&
            !Vazio(c, "NUMDOC") && documentos.count(Trim(T(c, "NUMDOC"))) == 0) {
            EnsureEditing(en);
            en.FieldByName("NUMDOC").SetAsString(T(c, "NUMDOC"));
            en.Post();
            ++documentos[Trim(T(c, "NUMDOC"))];
        }
        if (!Vazio(en, "INSEST") && T(c, "TIPDOC") == "IE") {
            // An empty answer means the registration fits the state; otherwise the text returned
            // becomes the second value of message 52. It is asked only when the customer's
            // document type is "IE".
            const std::string resposta =
                TDocumentoParceiro::ValidaInscricaoEstadual(Trim(T(en, "INSEST")), T(en, "SIGEST"));
            if (!resposta.empty())
                Erro(MensagemGravacao(52, {T(en, "NUMEND"), resposta}), pgEnderecos);
        }
        // This concerns the customer and not the address. The flag keeps the message from being
        // repeated for each row.
        if (Trim(FEscolhas.TextoTipoDocumento).empty() && !Trim(FEscolhas.Inscricao).empty() && !semTipoDocumento) {
            semTipoDocumento = true;
            Erro(MensagemGravacao(53), pgIdentificacao);
        }
        // The lookup is run again for each row's type, and a type that isn't found skips the usage
        // and duplicate checks.
        dm.BuscaEnd.Close();
        dm.BuscaEnd.ParamByName("CODTAB").SetAsInteger(en.FieldByName("TIPEND").AsInteger());
        dm.BuscaEnd.Open();
        if (dm.BuscaEnd.IsEmpty())
            continue;
        const std::string uso = T(dm.BuscaEnd, "USOEND"), descricao = T(en, "DESEND");
        // The natural person is recognised by the screen's choice, the company on the next check
        // by the column FLGTIP. A type whose use is neither "J" nor "F" passes both.
        if (FEscolhas.TipoPessoa == 0 && uso == "J")
            Erro(MensagemGravacao(54, {descricao}), pgEnderecos);
        if (T(c, "FLGTIP") == "1" && uso == "F")
            Erro(MensagemGravacao(55, {descricao}), pgEnderecos);
        // Only types that forbid duplicates enter the set, and the address description is the key.
        // The insertion fails for a description already seen, so the first such address passes and
        // the second is reported.
        if (T(dm.BuscaEnd, "DUPEND") == "F" && !tipos.insert(descricao).second)
            Erro(MensagemGravacao(56, {descricao}), pgEnderecos);
    }
    // 29-30.
    const auto livre = [&](TDbDataSet& pDados, const char* pLayout, std::initializer_list<const char*> pChaves) {
        // Adds one error for each required field left empty, shown under its display label, and
        // tells the caller whether there was one. The key columns and ATU_EM are skipped because
        // the user doesn't fill them. The layout is consulted only for empty fields.
        bool achou = false;
        for (int i = 0; i < pDados.FieldCount(); ++i) {
            TField& f = pDados.Fields(i);
            const std::string nome = UpperCase(f.FieldName());
            if (std::find(pChaves.begin(), pChaves.end(), nome) != pChaves.end() || nome == "ATU_EM")
                continue;
            if (Trim(f.AsString()).empty() && CampoObrigatorio(dm.Conexao(), pLayout, nome)) {
                Erro(MensagemGravacao(57, {f.DisplayLabel()}), pgPersonalizado);
                achou = true;
            }
        }
        return achou;
    };
    const auto vazia = [](TDbDataSet& pDados, std::initializer_list<const char*> pChaves) {
        // A row counts as empty when nothing is filled apart from the key columns and ATU_EM; the
        // first filled field settles it.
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
        // A row without content is deleted instead of checked, so required fields bind only once
        // the user has filled at least one of them.
        if (vazia(tp, {"FILCLI", "CODCLI"}))
            tp.Delete();
        else
            livre(tp, "PCLI", {"FILCLI", "CODCLI"});
    }
    // each address's row, the addresses in sequence; the first address with a required field missing ends it
    TDbDataSet& te = dm.EnderecoTP;
    if (!te.Active())
        return;
    Posta(te);
    // Both objects live until the method returns, so what they hold on the two datasets covers the
    // whole loop, also when it ends with break.
    const TControlesDesligados enderecos(en), campos(te);
    for (en.First(); !en.Eof(); en.Next()) {
        // The filter must be renewed after each move. Otherwise the emptiness test, and the
        // deletion with it, would work on the row of an earlier address.
        FiltraEnderecoPersonalizado();
        if (te.IsEmpty())
            continue;
        // The key has four columns here, since the row belongs to one address of the customer and
        // not to the customer as a whole.
        if (vazia(te, {"FILCLI", "CODCLI", "CODFIL", "NUMEND"}))
            te.Delete();
        else if (livre(te, "PEND", {"FILCLI", "CODCLI", "CODFIL", "NUMEND"}))
            break;
    }
}

// 31. A relation the partner had may go only while no table that references KV_REL holds a row of it.
void TDocumentoParceiro::ValidaRelacoes() {
    // A new partner has no stored relation to lose. With errors already in the list Decide refuses
    // the save anyway, so the queries over the referencing tables would change nothing.
    if (Carga.Novo || !FEstado.Erros.empty())
        return;
    bool removida = false;
    // A first pass finds out whether a relation was removed at all, so the dictionary is read only
    // when it's needed. Removed means that the letter is in the loaded set but not among the
    // screen's choices.
    for (size_t i = 0; kLetrasRelacoes[i]; ++i)
        if (Carga.Relacoes.find(kLetrasRelacoes[i]) != std::string::npos && !Relacao(i))
            removida = true;
    if (!removida)
        return;
    CarregaReferenciasRelacao();
    // The code is aligned to the right in six places, the form in which it is compared elsewhere:
    // "42" becomes four blanks and "42", as "     0" has five blanks.
    const std::string filial = FEscolhas.Filial, codigo = PadLeft(Trim(T(dm.Clientes, "CODCLI")), 6);
    for (size_t i = 0; kLetrasRelacoes[i]; ++i) {
        if (Carga.Relacoes.find(kLetrasRelacoes[i]) == std::string::npos || Relacao(i))
            continue;
        // Tests at most 60 tables and stops at the first entry without a name.
        for (size_t t = 0; t < FTabelasRelacao.size() && t < 60 && !FTabelasRelacao[t].Tabela.empty(); ++t) {
            const TVinRel& r = FTabelasRelacao[t];
            TDbQuery q(&dm.Conexao());
            // Table and column names can't be bound as parameters, so they are built into the text
            // from what CarregaReferenciasRelacao took from the dictionary. The values of the key
            // are bound.
            q.SQL().Add("SELECT 1 AS ACHOU FROM DUAL WHERE EXISTS (SELECT 0 AS DUMMY FROM " + r.Tabela + " WHERE " +
                        r.Filial + " = :FILPAR AND " + r.Codigo + " = :CODPAR AND " + r.Tipo + " = :TIPPAR)");
            q.ParamByName("FILPAR").SetAsString(filial);
            q.ParamByName("CODPAR").SetAsString(codigo);
            q.ParamByName("TIPPAR").SetAsString(std::string(1, kLetrasRelacoes[i]));
            q.Open();
            // One use is enough to keep the relation. The search ends here, so a user who removed
            // several relations is told of the first one found in use.
            if (!q.IsEmpty()) {
                Erro(MensagemGravacao(58, {kRelacoes[i]}), pgIdentificacao);
                return;
            }
        }
    }
}

// 32-36.
void TDocumentoParceiro::ValidaListas() {
    // 32.
    TDbDataSet& v = dm.Veiculo;
    if (v.Active() && !v.IsEmpty()) {
        Posta(v);
        std::set<std::string> placas;
        for (v.First(); !v.Eof(); v.Next()) {
            // A missing plate ends the loop, so the vehicles after it get neither their default
            // nor a check in this attempt.
            if (Vazio(v, "PLACAS")) {
                Erro(MensagemGravacao(59), pgVeiculos);
                break;
            }
            PadraoSeNulo(v, "VEIATI", "F");
            Posta(v);
            // The plate is compared without outer blanks but with its case. The first vehicle with
            // a plate enters the set, and the second is refused by it and reported.
            if (!placas.insert(Trim(T(v, "PLACAS"))).second) {
                Erro(MensagemGravacao(60, {Trim(T(v, "PLACAS"))}), pgVeiculos);
                break;
            }
        }
    }
    // 33.
    TDbDataSet& b = dm.qrBonus;
    if (b.Active())
        for (b.First(); !b.Eof(); b.Next()) {
            // Null and negative quantities are refused, while zero is accepted. The first fault
            // ends the loop, so at most one message comes from this list.
            if (Nulo(b, "QTDVEN") || b.FieldByName("QTDVEN").AsFloat() < 0) {
                Erro(MensagemGravacao(61), pgBonus);
                break;
            }
            if (Nulo(b, "QTDBON") || b.FieldByName("QTDBON").AsFloat() < 0) {
                Erro(MensagemGravacao(62), pgBonus);
                break;
            }
        }
    // 34.
    TDbDataSet& p = dm.qrEndPref;
    if (p.Active()) {
        std::set<std::string> filiais;
        for (p.First(); !p.Eof(); p.Next()) {
            if (Nulo(p, "NUMEND")) {
                Erro(MensagemGravacao(63), pgEnderecos);
                break;
            }
            // Rows without a branch share the text "null", so two of them are duplicates of each
            // other just as two rows for the same branch are.
            const std::string filial = Vazio(p, "FILPRE") ? "null" : T(p, "FILPRE");
            if (!filiais.insert(filial).second) {
                Erro(MensagemGravacao(64), pgEnderecos);
                break;
            }
        }
    }
    // 35.
    TDbDataSet& a = dm.qrDesCon;
    if (a.Active())
        for (a.First(); !a.Eof(); a.Next()) {
            // The order decides which fault is named when a row has several: with VLRVEN and
            // ACORDO both null only message 65 appears. Zero means that the row is complete.
            const int id = Nulo(a, "VLRVEN") ? 65 : Vazio(a, "TIPACO") ? 66 : Nulo(a, "ACORDO") ? 67 : 0;
            if (id) {
                Erro(MensagemGravacao(id), pgAcordos);
                break;
            }
        }
    // 36, the characterisation frames, is the screen's.
}

// 37-39.
bool TDocumentoParceiro::Decide() {
    TDbDataSet& c = dm.Clientes;
    // 37.
    bool confirmou = true;
    // The warnings become a question only when there are no errors; otherwise they are added to
    // the error message below. If the user says no, an ISENTO that the save filled in is taken
    // back.
    if (FEstado.Erros.empty() && !FEstado.Avisos.empty()) {
        confirmou = tela.Pergunta(MensagemGravacao(68, {FEstado.Avisos}), "Aviso", TTipoMensagem::SimNao) == idYes;
        if (!confirmou && FEstado.IsentoPadrao)
            c.FieldByName("ISENTO").Clear();
    }
    // 38.
    if (T(c, "FLGTIP") != "2") {
        if (!Nulo(c, "DETTIP"))
            c.FieldByName("DETTIP").Clear();
    } else {
        // These demands come after the question, so a save the user has just confirmed can still
        // be refused here.
        if (Vazio(c, "DETTIP"))
            Erro(MensagemGravacao(69), pgIdentificacao);
        if (Vazio(c, "ENTISE"))
            Erro(MensagemGravacao(70), pgIdentificacao);
    }
    // 39.
    if (FEstado.Erros.empty() && confirmou)
        return true;
    // After a plain no to the warnings the list is empty and nothing more is shown. With errors,
    // the warnings follow them in the same message, and the page of the last error that named one
    // is opened before it.
    if (!FEstado.Erros.empty()) {
        std::string texto = FEstado.Erros;
        if (!FEstado.Avisos.empty())
            texto += std::string(kSeparador) + kSeparador +
                     "Os seguintes campos, apesar de não obrigatórios, são importantes:" + FEstado.Avisos;
        if (FEstado.Pagina >= 0)
            tela.MostraPagina(static_cast<TPaginaParceiro>(FEstado.Pagina));
        tela.Avisa(MensagemGravacao(71, {texto}), "Aviso", TTipoMensagem::Aviso);
    }
    // Takes back the default so that the next attempt judges the field anew, for instance after
    // the user has entered a registration number.
    if (FEstado.IsentoPadrao && c.FieldByName("ISENTO").AsString() == "T")
        c.FieldByName("ISENTO").Clear();
    // The checks have posted the address row, so it is put back in edit mode for the user to go on
    // correcting.
    if (dm.Enderecos.Active() && !dm.Enderecos.IsEmpty())
        EnsureEditing(dm.Enderecos);
    return false;
}

// 40-43.
bool TDocumentoParceiro::SegundaFase() {
    TDbDataSet& c = dm.Clientes;
    const std::string documento = Trim(FEscolhas.Documento);
    const bool ativo = FEscolhas.Ativo;
    const bool validaNumDoc = Cfg("VALIDA_NUMDOC") == "T";
    const bool usaDoc = Cfg("USADOC") == "T";
    // Shows the message and gives false, so that one assignment to segue both informs the user and
    // refuses the save.
    const auto recusa = [&](int pId) {
        tela.Avisa(MensagemGravacao(pId), "Aviso", TTipoMensagem::Aviso);
        return false;
    };
    // 40.
    if (FEstado.AvisoDocumento.empty() && SoZeros(documento))
        FEstado.AvisoDocumento = MensagemGravacao(25);
    bool segue = true;
    // The notice kept by ValidaPessoa counts only when USADOC is "T". An active partner under
    // VALIDA_NUMDOC is refused outright; otherwise the user may accept the faulty number.
    if (usaDoc && !FEstado.AvisoDocumento.empty()) {
        if (validaNumDoc && ativo)
            segue = recusa(72);
        else
            segue = tela.Pergunta(FEstado.AvisoDocumento, "Aviso", TTipoMensagem::SimNao) == idYes;
    }
    const std::string chave = T(c, "FILCLI") + T(c, "CODCLI");
    // only a document the user changed is looked for in the other partners
    const Variant lido = c.FieldByName("NUMDOC").OldValue();
    const std::string gravado = Trim(lido.IsClear() ? std::string() : VarToStr(lido));
    const std::string aoEntrar = Carga.DocumentoAoEntrar.empty() ? gravado : Trim(Carga.DocumentoAoEntrar);
    // With "111" stored and on entry, typing "222" starts the search and leaving "111" doesn't, so
    // a duplicate already stored doesn't block a save that changes other fields. A new partner
    // with a document is always searched for.
    const bool alterado = Carga.Novo || c.State() == dsInsert || documento != gravado;
    if (segue && !documento.empty() && alterado && (Carga.Novo || documento != aoEntrar)) {
        TDbQuery q(&dm.Conexao());
        q.SQL().Add("SELECT 1 AS ACHOU FROM KV_CLI WHERE TRIM(NUMDOC) = :NUMDOC AND FILCLI || CODCLI <> :CHAVE");
        q.ParamByName("NUMDOC").SetAsString(documento);
        q.ParamByName("CHAVE").SetAsString(chave);
        q.Open();
        if (!q.IsEmpty())
            segue = recusa(73);
    }
    // The spouse's document may belong to the spouse's own record, so that key is left out along
    // with this partner's. The search needs both halves of the spouse's key and a filled document
    // for the partner itself.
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
        // The rows per branch get the customer's key on each save, so rows entered before the key
        // was known end up with the right one.
        if (dm.qr_clixfil.Active())
            for (dm.qr_clixfil.First(); !dm.qr_clixfil.Eof(); dm.qr_clixfil.Next()) {
                EnsureEditing(dm.qr_clixfil);
                dm.qr_clixfil.FieldByName("FILCLI").SetAsString(T(c, "FILCLI"));
                dm.qr_clixfil.FieldByName("CODCLI").SetAsString(T(c, "CODCLI"));
                dm.qr_clixfil.Post();
            }
        // A natural person keeps no document on the addresses. This also removes the one that
        // ValidaCamposLivres copied to address number 1.
        if (en.Active() && FEscolhas.TipoPessoa == 0)
            for (en.First(); !en.Eof(); en.Next())
                if (!Nulo(en, "NUMDOC")) {
                    EnsureEditing(en);
                    en.FieldByName("NUMDOC").Clear();
                    en.Post();
                }
        if (usaDoc && en.Active()) {
            const int tipo = FEscolhas.TipoPessoa;
            for (en.First(); !en.Eof(); en.Next()) {
                const std::string numero = Trim(T(en, "NUMDOC"));
                // Only addresses with a document and country "1058" are examined; the formats
                // tested below don't apply to the others.
                if (numero.empty() || T(en, "CODPAI") != "1058")
                    continue;
                // Stays empty when the number is accepted. For a company 14 characters go to
                // ConsisteCNPJ, and another length gives message 75 without a test of the digits.
                std::string resposta;
                if (tipo == 0 && Length(numero) == 11)
                    resposta = ConsisteCPF(numero);
                else if (tipo <= 0)
                    resposta = MensagemGravacao(75);
                else
                    resposta = Length(numero) == 14 ? ConsisteCNPJ(numero) : MensagemGravacao(75);
                if (!resposta.empty())
                    FEstado.DocumentosEndereco += "- " + T(en, "DESEND") + kSeparador;
            }
            if (!FEstado.DocumentosEndereco.empty()) {
                // Set as soon as one address is listed, so that a refusal below leads the user to
                // the address page instead of the identification page.
                FEstado.RecusaEnderecos = true;
                // Follows the same rule as the customer's own document: refusal for an active
                // partner under VALIDA_NUMDOC, a question in the other cases.
                if (validaNumDoc && ativo) {
                    tela.Avisa(MensagemGravacao(76, {FEstado.DocumentosEndereco}), "Aviso", TTipoMensagem::Aviso);
                    segue = false;
                } else
                    segue = tela.Pergunta(MensagemGravacao(77, {FEstado.DocumentosEndereco}), "Aviso",
                                          TTipoMensagem::SimNao) == idYes;
            }
        }
    }
    // 42.
    if (segue)
        segue = ValidaContasBancarias();
    // 43.
    if (!segue) {
        if (FEstado.RecusaEnderecos) {
            tela.MostraPagina(pgEnderecos);
            tela.FocaCampo("DBNUMDOCEND");
        } else {
            tela.MostraPagina(pgIdentificacao);
            tela.FocaCampo("DBNUMDOC");
        }
        // The loops above have posted address rows, so the current one is reopened for editing
        // when the user stays on the screen.
        if (en.Active() && !en.IsEmpty())
            EnsureEditing(en);
    }
    return segue;
}

// 42. The accounts are written inside the save's transaction, with everything else.
bool TDocumentoParceiro::ValidaContasBancarias() {
    TDbDataSet& b = dm.qr_cbp;
    if (!b.Active() || b.IsEmpty())
        return true;
    // No accounts means nothing to validate. From here on the row being typed is posted, so it is
    // checked together with the others.
    Posta(b);
    std::string itens;
    int linha = 0;
    for (b.First(); !b.Eof(); b.Next()) {
        ++linha;
        // If one part of the key is missing all three are written again, with the session's branch
        // and the customer's key, so the account can't keep a mix of old and new parts.
        if (Vazio(b, "CODFIL") || Vazio(b, "FILCLI") || Vazio(b, "CODCLI")) {
            EnsureEditing(b);
            b.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
            b.FieldByName("FILCLI").SetAsString(T(dm.Clientes, "FILCLI"));
            b.FieldByName("CODCLI").SetAsString(T(dm.Clientes, "CODCLI"));
            b.Post();
        }
        // The number is the row's position counted from 1. A second account without NUMAGE adds
        // "Agência para o item 2", and each missing field gets a line of its own.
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
    tela.Avisa(MensagemGravacao(78, {itens}), "Aviso", TTipoMensagem::Aviso);
    return false;
}

// False for the partner whose key is configured in VC_FILCLI and VC_CODCLI, for code "0" and for a
// negative SIGNAT. A null SIGNAT counts as not negative. The code is trimmed only for the
// comparison with "0", not for the one with the configured key.
bool TDocumentoParceiro::ValidaConfiguraveisAtivo() const {
    TDbDataSet& c = dm.Clientes;
    const bool consumidor = T(c, "FILCLI") + T(c, "CODCLI") == Cfg("VC_FILCLI") + T(dm.Cfg, "VC_CODCLI");
    return !consumidor && Trim(T(c, "CODCLI")) != "0" &&
           (Nulo(c, "SIGNAT") || c.FieldByName("SIGNAT").AsInteger() >= 0);
}

// The tables whose foreign key references the primary key of KV_REL, with their columns for FILPAR, CODPAR and
// TIPPAR, read once from the dictionary views.
void TDocumentoParceiro::CarregaReferenciasRelacao() {
    // The list is kept in the object, so later saves reuse it. If the dictionary yields no usable
    // reference the list stays empty, and the next call reads it again.
    if (!FTabelasRelacao.empty())
        return;
    TDbQuery q(&dm.Conexao());
    // C is the primary key of KV_REL and A the foreign keys that point to it; B and D give their
    // columns, paired by POSITION so that each child column stands beside the parent column it
    // refers to. The ordering keeps the columns of one constraint together, which the loop below
    // depends on.
    q.SQL().Add("SELECT UPPER(A.TABLE_NAME) AS TABLE_NAME, UPPER(A.CONSTRAINT_NAME) AS CONSTRAINT_NAME,");
    q.SQL().Add("       UPPER(SUBSTR(B.COLUMN_NAME, 1, 10)) AS COLUNA_FILHA,");
    q.SQL().Add("       UPPER(SUBSTR(D.COLUMN_NAME, 1, 10)) AS COLUNA_PAI");
    q.SQL().Add("  FROM ALL_CONSTRAINTS C");
    q.SQL().Add(" INNER JOIN ALL_CONSTRAINTS A ON A.OWNER = C.OWNER AND A.R_CONSTRAINT_NAME = C.CONSTRAINT_NAME");
    q.SQL().Add(" INNER JOIN ALL_CONS_COLUMNS B ON B.OWNER = A.OWNER AND B.CONSTRAINT_NAME = A.CONSTRAINT_NAME");
    q.SQL().Add("   AND B.TABLE_NAME = A.TABLE_NAME");
    q.SQL().Add(" INNER JOIN ALL_CONS_COLUMNS D ON D.OWNER = C.OWNER AND D.CONSTRAINT_NAME = C.CONSTRAINT_NAME");
    q.SQL().Add("   AND D.TABLE_NAME = C.TABLE_NAME AND D.POSITION = B.POSITION");
    q.SQL().Add(" WHERE C.OWNER = QUALDONO() AND CAPSLOCK(C.CONSTRAINT_TYPE) = 'P'");
    q.SQL().Add("   AND CAPSLOCK(A.CONSTRAINT_TYPE) = 'R' AND CAPSLOCK(C.TABLE_NAME) = 'KV_REL'");
    q.SQL().Add(" ORDER BY A.TABLE_NAME, A.CONSTRAINT_NAME, B.POSITION");
    q.Open();
    // Both the three expected names and the names read go through the same function, so they can
    // be compared in whatever form it gives them.
    const std::string filpar = vendalo::IdentificadorBanco("FILPAR"), codpar = vendalo::IdentificadorBanco("CODPAR"),
                      tippar = vendalo::IdentificadorBanco("TIPPAR");
    const auto nome = [](const std::string& pColuna) { return vendalo::IdentificadorBanco(pColuna); };
    TVinRel atual;
    std::string restricao;
    // A reference is usable only with all three columns known, because the query in ValidaRelacoes
    // names each of them. A constraint that lacks one is dropped.
    const auto completa = [&atual] { return !atual.Filial.empty() && !atual.Codigo.empty() && !atual.Tipo.empty(); };
    for (; !q.Eof(); q.Next()) {
        const std::string r = q.FieldByName("CONSTRAINT_NAME").AsString();
        // A new constraint name closes the previous entry and opens the next. Three rows of one
        // constraint thus build a single entry, and a table with two foreign keys to KV_REL gets
        // two.
        if (r != restricao) {
            if (completa())
                FTabelasRelacao.push_back(atual);
            atual = TVinRel{q.FieldByName("TABLE_NAME").AsString(), {}, {}, {}};
            restricao = r;
        }
        const std::string pai = nome(q.FieldByName("COLUNA_PAI").AsString()),
                          filha = q.FieldByName("COLUNA_FILHA").AsString();
        if (pai == filpar)
            atual.Filial = filha;
        else if (pai == codpar)
            atual.Codigo = filha;
        else if (pai == tippar)
            atual.Tipo = filha;
    }
    // An entry is stored only when the next constraint begins, so the last one has to be stored
    // after the loop.
    if (completa())
        FTabelasRelacao.push_back(atual);
    q.Close();
}

// Searches with whatever is given: a blank city or state, or an empty district, simply leaves out
// its condition. With all of them empty it tells whether KV_BAI has any row at all.
bool TDocumentoParceiro::ExisteBairro(const std::string& pModo, const std::string& pCidade, const std::string& pBairro,
                                      const std::string& pEstado) const {
    (void)pModo;
    const std::string bairro = MaiusculasAZ(pBairro), cidade = MaiusculasAZ(pCidade), estado = MaiusculasAZ(pEstado);
    const bool cidadeDada = !Trim(cidade).empty(), estadoDado = !Trim(estado).empty();
    // The condition that is always true lets each later part start with AND, whichever of them are
    // present.
    std::string sql = "SELECT NOMBAI FROM KV_BAI WHERE 1 = 1";
    if (cidadeDada || estadoDado) {
        sql += " AND CODMUN IN (SELECT CODIGO FROM KV_MUN WHERE 1 = 1";
        if (cidadeDada)
            sql += " AND UPPER(TiraAcento(NOMCID)) = UPPER(TiraAcento(:CIDADE))";
        if (estadoDado)
            sql += " AND UPPER(SIGEST) = :ESTADO";
        sql += ")";
    }
    if (!bairro.empty())
        sql += " AND UPPER(NOMBAI) = :BAIRRO";
    TDbQuery q(dm.Clientes.Connection());
    q.SQL().Add(sql);
    // A parameter exists only if its condition was added above, so these tests must stay equal to
    // the ones that built the text.
    if (cidadeDada)
        q.ParamByName("CIDADE").SetAsString(cidade);
    if (estadoDado)
        q.ParamByName("ESTADO").SetAsString(estado);
    if (!bairro.empty())
        q.ParamByName("BAIRRO").SetAsString(bairro);
    q.Open();
    return !q.Eof();
}

void TDocumentoParceiro::FiltraEnderecoPersonalizado() {
    TDataSet& e = dm.Enderecos;
    TDataSet& tp = dm.EnderecoTP;
    if (!e.Active() || e.IsEmpty() || !tp.Active())
        return;
    // Without a branch or a number there is no address to filter by, and the filter set before
    // stays in force.
    const std::string filial = Trim(T(e, "CODFIL")), numero = Trim(T(e, "NUMEND"));
    if (filial.empty() || numero.empty())
        return;
    const int num = e.FieldByName("NUMEND").AsInteger();
    const std::string filtro = "CODFIL = '" + filial + "' AND NUMEND = " + std::to_string(num);
    // The text serves as the mark of the address now filtered: for the same address nothing is
    // done, and the filter isn't applied again.
    if (filtro == tp.Filter())
        return;
    tp.SetFiltered(false);
    // Branch and number are captured by value, so the filter keeps its address even when the
    // address cursor moves on. The row's branch is trimmed to match the trimmed text taken above.
    tp.OnFilterRecord = [filial, num](TDataSet& d) {
        return Trim(d.FieldByName("CODFIL").AsString()) == filial && d.FieldByName("NUMEND").AsInteger() == num;
    };
    // The text must be set along with the function, since the comparison above reads it on the
    // next call. Filtering was switched off first and comes back on only when both parts belong to
    // the new address.
    tp.SetFilter(filtro);
    tp.SetFiltered(true);
}
