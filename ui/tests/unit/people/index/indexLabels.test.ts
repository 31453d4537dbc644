import { describe, expect, it } from "vitest";
import { partsLabel, plainLabel, type NameIndexParts, type NameOptions } from "../../../../src/persons/indexLabels";

const options = (change: Partial<NameOptions> = {}): NameOptions => ({
  familyFirst: true,
  uppercaseSurnames: false,
  useTitles: false,
  marriedNames: false,
  akaAfterMiddle: false,
  ...change,
});

const parts = (change: Partial<NameIndexParts>): NameIndexParts => ({
  id: 1,
  sex: "M",
  given: "",
  surname: "",
  prefix: "",
  title: "",
  suffix: "",
  nickname: "",
  aka_fact: "",
  married_surname: "",
  ...change,
});

describe("People index labels", () => {
  it.each([
    // The surname is labelled whole, its particle and all, as the record gives it.
    [{ given: "Maria", surname: "de MEDICIS" }, {}, "de MEDICIS, Maria"],
    [{ given: "Maria", surname: "de Medicis" }, { uppercaseSurnames: true }, "DE MEDICIS, Maria"],
    [{ given: "Maria", surname: "de Medicis" }, { familyFirst: false, uppercaseSurnames: true }, "Maria DE MEDICIS"],
    [{ given: "Charles", surname: "d'Artagnan" }, {}, "d'Artagnan, Charles"],
    [{ given: "Jan", surname: "van der Berg", suffix: "Jr." }, { uppercaseSurnames: true }, "VAN DER BERG, Jan Jr."],
    // Without a particle the surname is kept whole, as typed.
    [{ given: "Vincent", surname: "van Gogh" }, { uppercaseSurnames: true }, "VAN GOGH, Vincent"],
    // A title stays before the given names.
    [{ given: "Anna", surname: "Lund", prefix: "Dr." }, { useTitles: true }, "Lund, Dr. Anna"],
    [{ given: "Anna", surname: "Lund", prefix: "Dr." }, { useTitles: true, familyFirst: false }, "Dr. Anna Lund"],
    // A married name is the spouse's surname; the maiden surname follows whole.
    [
      { given: "Anna", surname: "de Vries", sex: "F", married_surname: "Holm" },
      { marriedNames: true },
      "Holm, Anna (born de Vries)",
    ],
  ] as const)("labels %j with %j as %s", (name, change, label) => {
    expect(partsLabel(parts(name), options(change))).toBe(label);
  });

  it("shows a display name as it is written when no parts are loaded, never guessing a surname", () => {
    expect(plainLabel("Maria de MEDICIS")).toBe("Maria de MEDICIS");
    expect(plainLabel("  ")).toBe("(unnamed)");
  });
});
