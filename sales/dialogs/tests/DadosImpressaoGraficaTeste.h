/*
 * Supplies tests of the graphic print with datasets held in memory, so that no database is needed.
 * The constructor defines the fields, opens the datasets and posts one header record. A test then
 * adds rows with Item and Servico and passes the result of Dados to the code under test.
 */
#pragma once

#include "platform/data/TDataSet.h"
#include "sales/dialogs/KVFIMPGRA.h"

#include <string>

namespace korvel::test {

// The DAV screen's datasets of the graphic print as memory datasets: a header, items, the items' services and
// additional services, and an empty dataset for the other pipelines.
struct TDadosImpressaoGraficaTeste {
    // Dados hands out the addresses of these members, so this object must outlive each structure
    // it returned.
    TDataSet Pedido, Itens, Servicos, Adicionais, Vazio;

    TDadosImpressaoGraficaTeste() {
        for (const char* c :
             {"CODFIL", "NUMPED", "FILCLI", "CODCLI", "NOME_COMPLETO", "APROVA", "PLA_DESPGT", "VEND_NOMUSU"})
            Pedido.AddField(c, ftString, 60);
        for (const char* c : {"PED_EM", "DATPRI"})
            Pedido.AddField(c, ftDateTime);
        for (const char* c : {"VLRTOT", "SINAL", "VLRPAR"})
            Pedido.AddField(c, ftFloat);
        Pedido.AddField("QTDPAR", ftInteger);
        Pedido.Open();
        Pedido.Append();
        Pedido.FieldByName("CODFIL").SetAsString("001");
        Pedido.FieldByName("NUMPED").SetAsString("00000777");
        Pedido.FieldByName("NOME_COMPLETO").SetAsString("Ana Souza");
        Pedido.Post();
        for (const char* c : {"NUMITE", "FLGEST", "SITITE", "REFPRO", "DESMAT", "DESTIPENT"})
            Itens.AddField(c, ftString, 40);
        Itens.AddField("QTDITE", ftFloat);
        Itens.AddField("VLRCUS", ftFloat);
        Servicos.AddField("SERITE", ftString, 10);
        Servicos.AddField("TOTAL", ftFloat);
        Adicionais.AddField("NUMITE", ftInteger);
        Adicionais.AddField("VALSAD", ftFloat);
        // Vazio is opened with no fields and no rows.
        for (TDataSet* d : {&Itens, &Servicos, &Adicionais, &Vazio})
            d->Open();
    }
    // Item("2", "N", 10) gives a row with DESMAT "Produto 2" and VLRCUS 10. The quantity is fixed
    // at 1, so quantity times cost is pValor itself.
    void Item(const std::string& pNumero, const std::string& pEstado, double pValor) {
        Itens.Append();
        Itens.FieldByName("NUMITE").SetAsString(pNumero);
        Itens.FieldByName("FLGEST").SetAsString(pEstado);
        Itens.FieldByName("SITITE").SetAsString("Em aberto");
        Itens.FieldByName("DESMAT").SetAsString("Produto " + pNumero);
        Itens.FieldByName("QTDITE").SetAsFloat(1);
        Itens.FieldByName("VLRCUS").SetAsFloat(pValor);
        Itens.Post();
    }
    // pItem is stored in SERITE as given; nothing here checks that Itens has a row with that
    // number.
    void Servico(const std::string& pItem, double pTotal) {
        Servicos.Append();
        Servicos.FieldByName("SERITE").SetAsString(pItem);
        Servicos.FieldByName("TOTAL").SetAsFloat(pTotal);
        Servicos.Post();
    }
    TDadosImpressaoGrafica Dados() {
        TDadosImpressaoGrafica d;
        d.Pedido = &Pedido;
        d.Itens = &Itens;
        d.Servicos = &Servicos;
        d.ServicoAdicional = &Adicionais;
        // The three pointers share one dataset and therefore one cursor, which works because it
        // has no rows to step through.
        d.IndicadoresCliente = d.DocumentosFiscais = d.Sugestao = &Vazio;
        return d;
    }
};

} // namespace korvel::test
