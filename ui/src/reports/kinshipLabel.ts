// The English word for how one person is related to another, from the
// number of generations up to the common ancestor and down from it.
import { ordinal } from "./reportOrdinals";

export interface KinshipPath {
  up: number;
  down: number;
  sex: string;
  /** The two persons descend from different couples of the common ancestor. */
  half?: boolean;
  side?: "paternal" | "maternal" | null;
}

const greats = (n: number) => (n === 1 ? "great" : `${ordinal(n)} great`);

function bySex(sex: string, male: string, female: string, other: string): string {
  return sex === "Male" ? male : sex === "Female" ? female : other;
}

export function kinshipLabel({ up, down, sex, half = false, side = null }: KinshipPath): string {
  const halfWord = half ? "half " : "";
  const gendered = sex === "Male" || sex === "Female";
  if (up === 0 && down === 0) return "self";
  if (up === 0) {
    const word = bySex(sex, "son", "daughter", "child");
    if (down === 1) return word;
    return down === 2 ? `grand${word}` : `${greats(down - 2)} grand${word}`;
  }
  if (down === 0) {
    const word = bySex(sex, "father", "mother", "parent");
    if (up === 1) return word;
    if (up === 2) return `${side && gendered ? `${side} ` : ""}grand${word}`;
    return `${greats(up - 2)} grand${word}`;
  }
  if (up === 1 && down === 1) return halfWord + bySex(sex, "brother", "sister", "sibling");
  if (up === 1) {
    if (!gendered) {
      if (down === 2) return "child of sibling";
      return down === 3 ? "grandchild of sibling" : `${greats(down - 3)} grandchild of sibling`;
    }
    const word = bySex(sex, "nephew", "niece", "");
    if (down === 2) return halfWord + word;
    return down === 3 ? `${halfWord}grand ${word}` : `${halfWord}${greats(down - 3)} grand ${word}`;
  }
  if (down === 1) {
    if (!gendered) {
      const parent = side === "paternal" ? "father" : side === "maternal" ? "mother" : "parent";
      if (up === 2) return `${halfWord}sibling of ${parent}`;
      return up === 3 ? `${halfWord}sibling of grandparent` : `${halfWord}sibling of ${greats(up - 3)} grandparent`;
    }
    const word = bySex(sex, "uncle", "aunt", "");
    if (up === 2) return halfWord + word;
    if (up === 3) return half ? `half great ${word}` : `great-${word}`;
    return `${halfWord}${ordinal(up - 2)} great ${word}`;
  }
  const removed = Math.abs(up - down);
  const cousin = `${ordinal(Math.min(up, down) - 1)} cousin${removed > 0 ? ` ${removed}x removed` : ""}`;
  if (half) return `half ${cousin}`;
  return up === 2 && down === 2 && side ? `${side} ${cousin}` : cousin;
}
