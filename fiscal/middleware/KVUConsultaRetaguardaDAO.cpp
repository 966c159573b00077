/*
 * Rebuilds the store's catalogue of back-office queries from the compiled-in rows. Monta writes
 * one script that empties the table, inserts each row and records the versions; ScriptAtualizacao
 * returns its text and AtualizaConsultas executes it.
 */
#include "fiscal/middleware/KVUConsultaRetaguardaDAO.h"

#include "fiscal/middleware/KVUConsultasRetaguarda.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TStringList.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/system/KVUSobreLojane.h"

#include <string_view>

namespace {

// Doubles each single quote, so that d'agua becomes d''agua and does not end the SQL literal
// early. The 16 extra characters are only spare room.
std::string Dobra(std::string_view pTexto) {
    std::string r;
    r.reserve(pTexto.size() + 16);
    for (const char c : pTexto) {
        r += c;
        if (c == '\'')
            r += '\'';
    }
    return r;
}

// The text as a quoted literal over as many lines as it has.
void AdicionaLiteral(TStringList& pScript, std::string_view pTexto, const std::string& pFim) {
    std::string linha = "'";
    size_t inicio = 0;
    // Each line feed closes one script line while the literal stays open. The text a, line feed, b
    // becomes the lines 'a and b', with the quotes only at the two ends.
    for (;;) {
        const size_t fim = pTexto.find('\n', inicio);
        linha += Dobra(pTexto.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio));
        if (fim == std::string_view::npos)
            break;
        pScript.Add(linha);
        linha.clear();
        inicio = fim + 1;
    }
    pScript.Add(linha + "'" + pFim);
}

void Monta(TStringList& pScript) {
    pScript.Add("begin;");
    pScript.Add("  ");
    pScript.Add("DELETE FROM consultaretaguarda;");
    pScript.Add("  ");
    for (int i = 0; i < ConsultasRetaguarda::Numero; ++i) {
        const TConsultaRetaguardaTexto& c = ConsultasRetaguarda::Textos[i];
        // The title stands as it is after the dashes, so it must fit on one line.
        if (i > 0)
            pScript.Add(std::string("-- ") + c.Titulo);
        pScript.Add("insert into consultaretaguarda");
        pScript.Add("(conret_origem, conret_codtab, conret_titulo, conret_sqlstr) values");
        pScript.Add(std::string("('") + c.Origem + "', " + std::to_string(c.Codigo) + ", '" + Dobra(c.Titulo) + "',");
        AdicionaLiteral(pScript, c.SQL, "");
        pScript.Add(");");
        pScript.Add("");
    }
    pScript.Add("UPDATE base");
    pScript.Add("   SET bas_vercon = " + std::to_string(TConsultaRetaguardaDAO::VersaoGravada()) + ",");
    pScript.Add("       bas_verbassis = " + std::to_string(TSobreLojane::GetSobreLojane().BancoVersao()) + ";");
    pScript.Add("  ");
    pScript.Add("end;");
}

} // namespace

int TConsultaRetaguardaDAO::VersaoGravada() {
    for (int i = 0; i < ConsultasRetaguarda::Numero; ++i)
        if (ConsultasRetaguarda::Textos[i].Pendente)
            return 0;
    return VersaoConsultas;
}

std::string TConsultaRetaguardaDAO::ScriptAtualizacao() {
    TStringList script;
    Monta(script);
    return script.Text();
}

void TConsultaRetaguardaDAO::AtualizaConsultas() {
    try {
        // Reset first, so that a failure left from an earlier run is not taken for this one.
        StatusExecucao = true;
        MensagemExecucao.clear();
        auto script = NewScript();
        Monta(script->SQL());
        script->Execute();
        // A failure reported through the flag becomes an exception here, so both kinds are logged
        // and raised below.
        if (!StatusExecucao)
            throw Exception(MensagemExecucao);
    } catch (const std::exception& e) {
        GravaLog(std::string("Erro ao atualizar consultas da retaguarda: ") + e.what(), true);
        throw;
    }
}
