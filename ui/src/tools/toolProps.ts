// What the shell hands every Tools dialog.
export interface ToolDialogProps {
  /** The window's tree revision: previews follow the tree. */
  revision: number;
  onClose: () => void;
  /** The tool changed the tree (or stored a setting); the message says what. */
  onDone: (message: string) => void;
  /** Selects a person in the window. */
  onPerson: (id: number) => void;
}
