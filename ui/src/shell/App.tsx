// The application's top component: the window's tree, read through the
// bridge, until the shell's screens take its place.
import { useEffect, useState } from "react";
import { invoke, listen, windowSession } from "../api/bridge";

interface TreeInfo {
  name: string;
}

export function App() {
  const [label, setLabel] = useState<string>("");
  const [tree, setTree] = useState<string>("");

  useEffect(() => {
    const show = () =>
      invoke("tree_info")
        .then(
          (info) => setTree((info as TreeInfo).name),
          (error: unknown) => setTree(error === "no tree is open" ? "No tree is open" : String(error)),
        )
        .finally(() => (document.body.dataset.ready = "true"));
    void windowSession().then((session) => setLabel(session.label));
    void show();
    return listen("tree-changed", () => void show());
  }, []);

  return (
    <main>
      <h1>Quorvel</h1>
      <p id="tree">{tree}</p>
      <p id="window">{label && `Window ${label}`}</p>
    </main>
  );
}
