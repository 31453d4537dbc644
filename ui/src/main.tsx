// The page's entry: the error hook, the style sheet and the stored look on
// the root element before the first paint, then the window's application
// root.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./shell/AppRoot";
import { preparePage } from "./theme/preparePage";

preparePage();
const root = document.getElementById("root");
if (root)
  createRoot(root).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
