// What the colour table strip shows when it is told there is no table.
resource 'PICT' (147) png "ClutPlaceholder.png";
