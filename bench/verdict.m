function s = verdict (met)
% s = verdict (met)
%
% "met" or "NOT met", for the benches' lines on their targets.

  if (met)
    s = "met";
  else
    s = "NOT met";
  end
end
