// What the name entry, the sex select and the identity card send: the whole
// identity of the person in one `save_person`, with what was not edited
// kept as stored.
import { invoke } from "../../api/bridge";
import type { EditableName } from "../nameEntry";
import type { EditedPerson } from "../person/editedPerson";

export interface IdentityChange {
  names?: EditableName[];
  sex?: string;
  private?: boolean;
}

export function savePersonIdentity(person: EditedPerson, change: IdentityChange): Promise<unknown> {
  return invoke("save_person", {
    id: person.id,
    input: {
      names: change.names ?? person.names,
      sex: change.sex ?? person.sex,
      private: change.private ?? person.private ?? false,
    },
  });
}
