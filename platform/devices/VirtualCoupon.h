#pragma once

#include "platform/devices/VirtualPrinterFiles.h"
#include "platform/rtl/Currency.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// The virtual printer's coupon in progress, or the last one it closed or cancelled. Amounts are
// whole cents: an item's amount is quantity times unit price cut to the cent.
struct TVirtualCouponItem {
    int Numero = 0;
    std::string Codigo;
    std::string Descricao;
    std::string Aliquota; // as sold: "T01", "FF"
    std::string Unidade;
    Currency Quantidade;
    Currency ValorUnitario;
    Currency Desconto;
    Currency Acrescimo;
    bool Cancelado = false;

    Currency Bruto() const;
    Currency Liquido() const { return Bruto() - Desconto + Acrescimo; }
};

struct TVirtualCouponPayment {
    std::string Indice; // of the payment method
    Currency Valor;
};

enum class TVirtualCouponSituation { Aberto, Fechado, Cancelado };

struct TVirtualCoupon {
    int COO = 0;
    int CCF = 0;
    TVirtualCouponSituation Situacao = TVirtualCouponSituation::Aberto;
    std::string CPFCNPJ;
    std::string Nome;
    std::string Endereco;
    std::vector<TVirtualCouponItem> Itens;
    bool Subtotalizado = false;
    Currency AjusteSubtotal; // negative: discount
    std::vector<TVirtualCouponPayment> Pagamentos;
    // The long description for the next item (AumentaDescricaoItem).
    std::string DescricaoProximoItem;

    // Items not cancelled, after their own adjustments.
    Currency Subtotal() const;
    // The subtotal with the coupon's adjustment.
    Currency Total() const { return Subtotal() + AjusteSubtotal; }
    Currency Pago() const;
    Currency Troco() const { return Pago() > Total() ? Pago() - Total() : Currency(); }
    // The item of that number, or null.
    TVirtualCouponItem* Item(int numero);
    // The net amount per tax code of the items not cancelled, the coupon's adjustment shared out in
    // proportion (the last code takes what rounding leaves), so the amounts add up to Total().
    std::map<std::string, Currency> TotalPorAliquota() const;
};

// Cut or rounded (half away from zero) to whole cents.
Currency TruncaCentavos(Currency valor);
Currency ArredondaCentavos(Currency valor);

// cupom.txt: the coupon as records; rewritten whole on every change. None while the file is missing.
std::optional<TVirtualCoupon> ReadVirtualCoupon(const std::string& path);
void WriteVirtualCoupon(const std::string& path, const TVirtualCoupon& coupon);
