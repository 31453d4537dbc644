// The shapes of persons and their relatives as the back end's people reads
// send them (`ancestor_tree`, `descendant_tree`, `get_person`), and the
// person lists the screens keep of them. Only the members the people
// screens read are named here.

/** One person as lists and trees carry it. */
export interface PersonSummary {
  id: number;
  display_name: string;
  sex: string;
  birth?: string | null;
  death?: string | null;
}

/** A parent of a person: the parent, the couple and the role its link fixes. */
export interface ParentEntry {
  person: PersonSummary;
  relationship_id: number;
  preferred?: boolean;
  slot?: string | null;
  side?: string | null;
}

/** A person of the ancestor tree with the parent set that was followed. */
export interface AncestorNode {
  person: PersonSummary;
  spouses?: PersonSummary[];
  parents: AncestorNode[];
  parent_relationship_id?: number | null;
  slot?: string | null;
}

/** A person of the descendant tree with the children, couple by couple. */
export interface DescendantNode {
  person: PersonSummary;
  children: DescendantNode[];
}

/** A person as the bookmarks and the history of visits keep it. */
export interface PersonRef {
  id: number;
  name: string;
}

/**
 * The persons an applied filter holds: null ids while the filter is being
 * evaluated (the list is empty until then).
 */
export interface IndexIdFilter {
  ids: readonly number[] | null;
}
