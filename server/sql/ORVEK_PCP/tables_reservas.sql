-- The box reservation's trigger of ORVEK_VEN.ITEM_RESERVA_CAIXA: it reads the lots, so it is
-- made once they exist. It fills the key from the sequence when the insert leaves it out.
-- A box whose pallet is reserved is held already: the insert fails as on the box's own key, so
-- of two sessions reserving the pallet and one of its boxes only the first succeeds.
CREATE OR REPLACE TRIGGER ORVEK_VEN.TRG_ITEM_RESERVA_CAIXA
BEFORE INSERT ON ORVEK_VEN.ITEM_RESERVA_CAIXA
FOR EACH ROW
DECLARE
    V_RESERVADOS NUMBER;
BEGIN
    IF :NEW.ID_ITEM_RESERVA_CAIXA IS NULL THEN
        :NEW.ID_ITEM_RESERVA_CAIXA := ORVEK_VEN.SQ_ITEM_RESERVA_CAIXA.NEXTVAL;
    END IF;
    SELECT COUNT(*) INTO V_RESERVADOS
      FROM ORVEK_VEN.ITEM_RESERVA_PALLET RP, ORVEK_PCP.LOTE_ENTRADA L
     WHERE L.ID_LOTE_ENTRADA = :NEW.ID_LOTE_ENTRADA
       AND RP.ID_PALLET = L.ID_PALLET;
    IF V_RESERVADOS > 0 THEN
        RAISE DUP_VAL_ON_INDEX;
    END IF;
END;
/
