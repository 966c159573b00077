-- MP-Bem benefit ceilings per inciso, switched on through KV_FUN.
INSERT INTO kv_fun (nomfun) VALUES ('TD_MPB');
INSERT INTO td_mpb (codtab, desmpb, vlrmax, mpbati) VALUES
    (1, 'Inciso I', 2000, 'T'),
    (2, 'Inciso II', 4000, 'T'),
    (3, 'Inciso III', 4000, 'T'),
    (4, 'Inciso IV', 2100, 'T'),
    (5, 'Inciso V', 200, 'T'),
    (6, 'Inciso VI', 2500, 'T'),
    (7, 'Inciso VII', 1500, 'T'),
    (8, 'Inciso VIII', 150, 'T');
