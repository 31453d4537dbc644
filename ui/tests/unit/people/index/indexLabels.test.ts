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
    // A surname's particle goes behind the given names when the surname leads, so the name is found under the surname proper.
    [{ given: "Maria", surname: "de MEDICIS", surname_prefix: "de" }, {}, "MEDICIS, Maria de"],
    [{ given: "Maria", surname: "de Medicis", surname_prefix: "de" }, { uppercaseSurnames: true }, "MEDICIS, Maria de"],
    [{ given: "Maria", surname: "de Medicis", surname_prefix: "de" }, { familyFirst: false, uppercaseSurnames: true }, "Maria de MEDICIS"],
    [{ given: "Charles", surname: "d'Artagnan", surname_prefix: "d'" }, {}, "Artagnan, Charles d'"],
    [{ given: "Charles", surname: "d'Artagnan", surname_prefix: "d'" }, { familyFirst: false }, "Charles d'Artagnan"],
    [{ given: "Jan", surname: "van der Berg", surname_prefix: "van der", suffix: "Jr." }, { uppercaseSurnames: true }, "BERG, Jan van der Jr."],
    // Without a particle the surname is kept whole, as typed.
    [{ given: "Vincent", surname: "van Gogh" }, { uppercaseSurnames: true }, "VAN GOGH, Vincent"],
    // A title stays before the given names.
    [{ given: "Anna", surname: "Lund", prefix: "Dr." }, { useTitles: true }, "Lund, Dr. Anna"],
    [{ given: "Anna", surname: "Lund", prefix: "Dr." }, { useTitles: true, familyFirst: false }, "Dr. Anna Lund"],
    // A married name is the spouse's surname, without this name's particle.
    [
      { given: "Anna", surname: "de Vries", surname_prefix: "de", sex: "F", married_surname: "Holm" },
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
