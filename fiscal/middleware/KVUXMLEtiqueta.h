/*
 * Gives typed access to the label layout, a tree that runs Etiqueta, Colunas, Coluna, Linhas,
 * Linha and ends in Textos or Barras. Reading starts at GetEtiqueta and goes down through the
 * child accessors and the indexed collections. The accessors keep no copies: each getter reads the
 * node and each setter writes to it. Values pass through as plain text, so conversion to numbers
 * or flags is left to the code that uses the binding.
 */
#pragma once

#include "platform/xml/TXMLNode.h"

#include <string>

// The binding of the label-layout document "Etiqueta". Values are element texts, except the attributes
// xmlns, Qtd and Id; an absent member reads as empty.

class TXMLTextosType : public TXMLNode {
public:
    std::string Fonte() { return GetChildValue("Fonte"); }
    std::string MultiplicadorH() { return GetChildValue("MultiplicadorH"); }
    std::string MultiplicadorV() { return GetChildValue("MultiplicadorV"); }
    std::string SubFonte() { return GetChildValue("SubFonte"); }
    // Returned as written in the document; the text line loader turns it into a bool with
    // StrParaBool, so a value set here must be one that function understands.
    std::string ImprimirReverso() { return GetChildValue("ImprimirReverso"); }
    void SetFonte(const std::string& Value) { SetChildValue("Fonte", Value); }
    void SetMultiplicadorH(const std::string& Value) { SetChildValue("MultiplicadorH", Value); }
    void SetMultiplicadorV(const std::string& Value) { SetChildValue("MultiplicadorV", Value); }
    void SetSubFonte(const std::string& Value) { SetChildValue("SubFonte", Value); }
    void SetImprimirReverso(const std::string& Value) { SetChildValue("ImprimirReverso", Value); }
};

// The bar code settings of a line. Sizes and the ExibeCodigo flag are text here too, so nothing
// checks on writing that they are valid numbers or flags.
class TXMLBarrasType : public TXMLNode {
public:
    std::string TipoBarras() { return GetChildValue("TipoBarras"); }
    std::string LarguraBarraLarga() { return GetChildValue("LarguraBarraLarga"); }
    std::string LarguraBarraFina() { return GetChildValue("LarguraBarraFina"); }
    std::string AlturaCodBarras() { return GetChildValue("AlturaCodBarras"); }
    std::string ExibeCodigo() { return GetChildValue("ExibeCodigo"); }
    void SetTipoBarras(const std::string& Value) { SetChildValue("TipoBarras", Value); }
    void SetLarguraBarraLarga(const std::string& Value) { SetChildValue("LarguraBarraLarga", Value); }
    void SetLarguraBarraFina(const std::string& Value) { SetChildValue("LarguraBarraFina", Value); }
    void SetAlturaCodBarras(const std::string& Value) { SetChildValue("AlturaCodBarras", Value); }
    void SetExibeCodigo(const std::string& Value) { SetChildValue("ExibeCodigo", Value); }
};

// One printed line: its position, orientation and text are its own child elements, while the
// settings for how it is drawn sit in the nested Textos or Barras. Id is an attribute, so it is
// read and written by a different call from the other values.
class TXMLLinhaType : public TXMLNode {
public:
    void AfterConstruction() override;
    std::string Id() { return GetAttribute("Id"); }
    std::string Orientacao() { return GetChildValue("Orientacao"); }
    std::string Vertical() { return GetChildValue("Vertical"); }
    std::string Horizontal() { return GetChildValue("Horizontal"); }
    std::string Texto() { return GetChildValue("Texto"); }
    // Needs Textos registered with this same class in AfterConstruction; a new nested element must
    // be added in both places.
    TXMLTextosType* Textos() { return Child<TXMLTextosType>("Textos"); }
    TXMLBarrasType* Barras() { return Child<TXMLBarrasType>("Barras"); }
    void SetId(const std::string& Value) { SetAttribute("Id", Value); }
    void SetOrientacao(const std::string& Value) { SetChildValue("Orientacao", Value); }
    void SetVertical(const std::string& Value) { SetChildValue("Vertical", Value); }
    void SetHorizontal(const std::string& Value) { SetChildValue("Horizontal", Value); }
    void SetTexto(const std::string& Value) { SetChildValue("Texto", Value); }
};

// The repeated Linha elements of a column. The item class registered in AfterConstruction has to
// agree with the one that Linha and AddLinha cast to.
class TXMLLinhasType : public TXMLNodeCollection {
public:
    void AfterConstruction() override;
    // A value stored in the document, not a count taken from the items.
    std::string Qtd() { return GetAttribute("Qtd"); }
    void SetQtd(const std::string& Value) { SetAttribute("Qtd", Value); }
    TXMLLinhaType* Linha(int Index) { return ItemAs<TXMLLinhaType>(Index); }
    // Does not write Qtd itself, so code that adds lines sets the new quantity through SetQtd.
    TXMLLinhaType* AddLinha() { return CastNode<TXMLLinhaType>(Add(), ItemName()); }
};

// One column of the label. It holds no lines directly: they are reached through Linhas, as in
// Coluna(i), then Linhas(), then Linha(j).
class TXMLColunaType : public TXMLNode {
public:
    void AfterConstruction() override;
    std::string Id() { return GetAttribute("Id"); }
    void SetId(const std::string& Value) { SetAttribute("Id", Value); }
    TXMLLinhasType* Linhas() { return Child<TXMLLinhasType>("Linhas"); }
};

// The repeated Coluna elements, working as TXMLLinhasType does for lines, with the same
// independence between Qtd and the items.
class TXMLColunasType : public TXMLNodeCollection {
public:
    void AfterConstruction() override;
    std::string Qtd() { return GetAttribute("Qtd"); }
    void SetQtd(const std::string& Value) { SetAttribute("Qtd", Value); }
    TXMLColunaType* Coluna(int Index) { return ItemAs<TXMLColunaType>(Index); }
    TXMLColunaType* AddColuna() { return CastNode<TXMLColunaType>(Add(), ItemName()); }
};

// The document element. Avanco and Detalhamento apply to it as child elements, and everything
// printed hangs below Colunas.
class TXMLEtiquetaType : public TXMLNode {
public:
    void AfterConstruction() override;
    std::string Xmlns() { return GetAttribute("xmlns"); }
    std::string Avanco() { return GetChildValue("Avanco"); }
    std::string Detalhamento() { return GetChildValue("Detalhamento"); }
    TXMLColunasType* Colunas() { return Child<TXMLColunasType>("Colunas"); }
    void SetXmlns(const std::string& Value) { SetAttribute("xmlns", Value); }
    void SetAvanco(const std::string& Value) { SetChildValue("Avanco", Value); }
    void SetDetalhamento(const std::string& Value) { SetChildValue("Detalhamento", Value); }
};

// The document element bound as Etiqueta; a document element of another name raises EXMLError.
TXMLEtiquetaType* GetEtiqueta(TXMLDocument& Doc);
