// The disclosure triangle of turn-down lists: closed, pressed and open.
resource 'cicn' (157) png "Disclosure-closed.png";
resource 'cicn' (158) png "Disclosure-pressed.png";
resource 'cicn' (159) png "Disclosure-open.png";

// The expansion pane's keys: expand and its pressed form, contract and its pressed form.
resource 'cicn' (170) png "Disclosure-expand.png";
resource 'cicn' (171) png "Disclosure-expand-down.png";
resource 'cicn' (172) png "Disclosure-contract.png";
resource 'cicn' (173) png "Disclosure-contract-down.png";
