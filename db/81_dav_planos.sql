-- Demo payment plans of the DAV's plan arithmetic and installments: ideal values, equal splits, cash
-- discount, surcharge, an entry value, a fortnightly plan, one with flexible due dates, an expired one and one
-- of a customer category; each with its validity, its limits and the payment means it accepts. The cash plan's
-- one payment is its entry, and it takes the prices of a customer's agreement.

SET search_path = public, dialeto, oracle, pg_catalog;

