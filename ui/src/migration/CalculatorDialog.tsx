// The three calculators the Tools menu opens, as one dialog the shell
// mounts by kind.
import { DateCalculatorDialog } from "./DateCalculatorDialog";
import { RelationshipCalculatorDialog } from "./RelationshipCalculatorDialog";
import { SoundexCalculatorDialog } from "./SoundexCalculatorDialog";

export type CalculatorKind = "date" | "relationship" | "soundex";

export interface CalculatorDialogProps {
  kind: CalculatorKind;
  /** The selected person, where there is one. */
  personId: number | null;
  /** The selected person's surname, or "". */
  surname: string;
  hasTree: boolean;
  revision: number;
  onClose: () => void;
  onPerson: (id: number) => void;
}

export default function CalculatorDialog({ kind, personId, surname, hasTree, revision, onClose, onPerson }: CalculatorDialogProps) {
  if (kind === "date") return <DateCalculatorDialog onClose={onClose} />;
  if (kind === "relationship")
    return <RelationshipCalculatorDialog personId={personId} revision={revision} onClose={onClose} onPerson={onPerson} />;
  return <SoundexCalculatorDialog surname={surname} hasTree={hasTree} revision={revision} onClose={onClose} onPerson={onPerson} />;
}
