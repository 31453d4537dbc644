// The page's entry: the style sheet, then the window's application root.
// The preferences store reads its local mirror when it loads, so the stored
// theme is on the page before the first paint.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./theme/index.css";
import { AppRoot } from "./shell/AppRoot";
import { applyAppearance } from "./theme/themes";

applyAppearance();
const root = document.getElementById("root");
if (root)
  createRoot(root).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
