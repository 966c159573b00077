-- Additional services of the DAV screen: demo rows of the service definitions, their sale with a grade cell and
-- the texts of the kind of customer allowed.

SET search_path = public, dialeto, oracle, pg_catalog;

