BEGIN;
ALTER TABLE numeronota ALTER COLUMN numnot_codser TYPE varchar(3);
UPDATE numeronota SET numnot_codser = trim(numnot_codser);
UPDATE base SET bas_verbas = 28 WHERE bas_verbas < 28;
END;
